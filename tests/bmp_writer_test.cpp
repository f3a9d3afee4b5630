// The BMP writer: header fields, colour table, and the pixel bytes of each layout.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "image/bmp_writer.h"
#include "platform/machine/fatal_error.h"

namespace {

// Values are given as int and narrowed one at a time, so 0xFF needs no cast and a zero is kept as
// a byte rather than ending the string.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

// One hex digit is one pixel, so "abcde" becomes 10 to 14. Rows are listed top first. The first
// row sets the width, so the list must not be empty and no later row may be shorter, or std::stoi
// or substr throws.
IndexedImage Rows(std::initializer_list<std::string> rows) {
  IndexedImage image(static_cast<int>(rows.begin()->size()), static_cast<int>(rows.size()));
  int y = 0;
  for (const std::string& row : rows) {
    for (int x = 0; x < image.width; ++x) {
      image.at(x, y) = static_cast<std::uint8_t>(std::stoi(row.substr(static_cast<std::size_t>(x), 1), nullptr, 16));
    }
    ++y;
  }
  return image;
}

// Reads a little-endian number by starting at its highest byte. The cast to unsigned char matters:
// a byte such as 0xFD could otherwise be sign-extended and overwrite the bits above it. At most
// four bytes fit the result.
std::uint32_t Field(const std::string& file, std::size_t offset, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(file[offset + static_cast<std::size_t>(i)]);
  }
  return value;
}

}  // namespace

TEST(BmpWriter, HeaderAndColourTable) {
  std::array<Rgb6, 256> palette{};
  palette[1] = Rgb6{63, 32, 1};
  palette[200] = Rgb6{5, 6, 7};
  for (int bits : {4, 8}) {
    const std::string file = EncodeBmp(Rows({"123", "456"}), palette, bits, BmpCompression::None);
    // The table has an entry of four bytes for each colour the depth can express, so it takes 64
    // or 1024 bytes.
    const std::size_t entries = bits == 4 ? 16 : 256;
    const std::size_t dataStart = kBmpColourTableOffset + 4 * entries;
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(Field(file, 2, 4), file.size());
    EXPECT_EQ(Field(file, kBmpDataOffsetField, 4), dataStart);
    EXPECT_EQ(Field(file, kBmpHeaderSizeField, 4), 40u);
    EXPECT_EQ(Field(file, kBmpWidthField, 4), 3u);
    EXPECT_EQ(Field(file, kBmpHeightField, 4), 2u);
    EXPECT_EQ(Field(file, kBmpBitsField, 2), static_cast<std::uint32_t>(bits));
    EXPECT_EQ(Field(file, kBmpCompressionField, 4), 0u);
    // Blue, green, red, spare; 6-bit levels times 4.
    EXPECT_EQ(file.substr(kBmpColourTableOffset + 4, 4), Bytes({4, 128, 252, 0}));
    // Entry 200 starts at 4 * 200 = 800 and exists only in the 256-colour table.
    if (bits == 8) {
      EXPECT_EQ(file.substr(kBmpColourTableOffset + 800, 4), Bytes({28, 24, 20, 0}));
    }
    // Three pixels take 2 bytes at 4 bits and 3 bytes at 8 bits. Both pad to 4, so two rows make
    // 8.
    EXPECT_EQ(file.size(), dataStart + 8);
  }
}

// In the run-length layouts a pair is a count and a value, 0 0 ends a row, 0 1 ends the image, and
// 0 n starts a literal of n pixels, n at least 3, padded to an even number of bytes. So "55555bc"
// ends in two runs of one, its tail being too short for a literal.
TEST(BmpWriter, PixelBytesOfEachLayout) {
  const struct {
    const char* name;
    IndexedImage image;
    int bits;
    BmpCompression compression;
    std::string pixels;  // bottom row first
  } cases[] = {
      {"8-bit rows padded to 4 bytes", Rows({"12345", "abcde"}), 8, BmpCompression::None,
       Bytes({10, 11, 12, 13, 14, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0})},
      {"4-bit rows, high nibble first", Rows({"123"}), 4, BmpCompression::None,
       Bytes({0x12, 0x30, 0, 0})},
      {"8-bit run, then singles", Rows({"55555bc"}), 8, BmpCompression::Rle8,
       Bytes({5, 5, 1, 11, 1, 12, 0, 1})},
      {"8-bit literal of even length", Rows({"1234"}), 8, BmpCompression::Rle8,
       Bytes({0, 4, 1, 2, 3, 4, 0, 1})},
      {"8-bit literal of odd length padded", Rows({"123"}), 8, BmpCompression::Rle8,
       Bytes({0, 3, 1, 2, 3, 0, 0, 1})},
      {"8-bit rows end, the top row ends the image", Rows({"77", "99"}), 8, BmpCompression::Rle8,
       Bytes({1, 9, 1, 9, 0, 0, 1, 7, 1, 7, 0, 1})},
      {"4-bit alternating run", Rows({"12121212"}), 4, BmpCompression::Rle4, Bytes({8, 0x12, 0, 1})},
      {"4-bit literal padded", Rows({"12345"}), 4, BmpCompression::Rle4,
       Bytes({0, 5, 0x12, 0x34, 0x50, 0, 0, 1})},
      {"4-bit short stretches as runs", Rows({"1233334"}), 4, BmpCompression::Rle4,
       Bytes({2, 0x12, 4, 0x33, 1, 0x40, 0, 1})},
  };
  for (const auto& c : cases) {
    const std::string file = EncodeBmp(c.image, {}, c.bits, c.compression);
    // Taking the start from the file keeps the cases independent of the table's size, and
    // comparing to the end of the file catches surplus bytes.
    const std::size_t dataStart = Field(file, kBmpDataOffsetField, 4);
    EXPECT_EQ(file.substr(dataStart), c.pixels) << c.name;
    EXPECT_EQ(Field(file, kBmpCompressionField, 4), static_cast<std::uint32_t>(c.compression))
        << c.name;
  }
}

// An unsupported depth, each run-length method at the other one's depth, and an image without
// columns.
TEST(BmpWriter, RefusesWhatCannotBeWritten) {
  const IndexedImage image(2, 2);
  EXPECT_THROW(EncodeBmp(image, {}, 24, BmpCompression::None), FatalError);
  EXPECT_THROW(EncodeBmp(image, {}, 4, BmpCompression::Rle8), FatalError);
  EXPECT_THROW(EncodeBmp(image, {}, 8, BmpCompression::Rle4), FatalError);
  EXPECT_THROW(EncodeBmp(IndexedImage(0, 3), {}, 8, BmpCompression::None), FatalError);
  std::string file = EncodeBmp(image, {}, 8, BmpCompression::None);
  // Two bytes starting at the last byte would reach one past the end.
  EXPECT_THROW(PatchBmpField(file, file.size() - 1, 2, 0), FatalError);
  PatchBmpField(file, kBmpWidthField, 4, 0xFFFFFFFDu);
  EXPECT_EQ(file.substr(kBmpWidthField, 4), Bytes({0xFD, 0xFF, 0xFF, 0xFF}));
}
