// The BMP loader: row layouts, palette, placement, shrinking, run-length escapes, and a table of
// broken and hostile files with the outcome each must give.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "image/bmp_writer.h"
#include "gfx/bitmap.h"
#include "platform/files/asset_file.h"
#include "platform/machine/fatal_error.h"
#include "platform/machine/rounding.h"
#include "test_screen.h"

namespace {

// This value lies above the 0 to 15 that a 4-bit pixel or one hex digit of an expected grid can
// hold, so in those tests a pixel left undrawn can't pass for a drawn one.
constexpr std::uint8_t kBackground = 200;

// A generator of reproducible test images.
struct Lcg {
  // The start value fixes the whole sequence, so an image made from the same seed and size is the
  // same on each run.
  std::uint32_t state;
  // Gives a number from 0 to bound - 1. The bound must be above 0, since it is the divisor.
  int Next(int bound) {
    // Unsigned arithmetic wraps at 2^32, which the generator relies on; a signed state would
    // overflow here.
    state = state * 1664525u + 1013904223u;
    // The lowest bits of such a sequence repeat after a few steps, so 8 of them are dropped before
    // the remainder is taken. What is left is below 2^24 and fits an int.
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(bound));
  }
};

// Rows of colour stretches of random length, some of them two colours in turn, so that every
// kind of run-length code is produced.
IndexedImage StretchImage(int width, int height, int colours, std::uint32_t seed) {
  IndexedImage image(width, height);
  Lcg random{seed};
  for (int y = 0; y < height; ++y) {
    int x = 0;
    while (x < width) {
      // Stretches are 1 to 9 pixels long, which mixes stretches too short to be worth a run with
      // longer ones.
      const int length = 1 + random.Next(9);
      const int a = random.Next(colours);
      // One time in three a second colour is drawn, and it may equal the first. Otherwise b is a
      // and the stretch has a single colour.
      const int b = random.Next(3) == 0 ? random.Next(colours) : a;
      // The index i restarts with each stretch, so each begins with a. The test on x cuts the last
      // stretch at the row's end: with 4 pixels left, a length of 9 writes only 4.
      for (int i = 0; i < length && x < width; ++i, ++x) {
        image.at(x, y) = static_cast<std::uint8_t>(i % 2 == 0 ? a : b);
      }
    }
  }
  return image;
}

std::array<Rgb6, 256> TestPalette() {
  std::array<Rgb6, 256> palette{};
  // The levels stay within 0 to 63, the range of a 6-bit colour. For i above 63 the unsigned 63 -
  // i wraps round, but 64 divides the range of size_t, so the remainder still holds: entry 64 gets
  // blue 63, as entry 0 does. The colours therefore repeat every 64 entries.
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = Rgb6{static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>((i * 7) % 64),
                      static_cast<std::uint8_t>((63 - i) % 64)};
  }
  return palette;
}

// Takes ints so that values such as 0xEE can stand in the braces without a narrowing error. Bytes
// are appended one at a time, so zeros are kept and don't end the string.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

// The file comes in by value, so the caller's copy stays whole and many broken files can be made
// from one good one. Calls can be nested to change two fields.
std::string Patched(std::string file, std::size_t offset, int size, std::uint32_t value) {
  PatchBmpField(file, offset, size, value);
  return file;
}

// A game whose frame holds nothing but the background. Two fresh ones start out equal, so a test
// can let the loader draw on one, paint the expected pixels on the other and compare whole frames.
struct Screen {
  Screen() { t.game.Frame.fill(kBackground); }
  TestGame t;
  ScreenServices& s() { return t.game; }
};

// The place goes in and out through x and y: the loader writes back 0 when it moves an image to
// the corner, and the tests check this. The name given here is the one that appears in the
// expected messages.
void Show(ScreenServices& screen, std::string data, float& x, float& y) {
  ByteFile file = ByteFileFromString("x.bmp", std::move(data));
  ShowBitmapFile(screen, file, x, y);
}

// Compares level by level over the whole palette, so that a single changed entry is noticed.
bool SamePalette(const ScreenServices& a, const ScreenServices& b) {
  for (std::size_t i = 0; i < a.Palette.size(); ++i) {
    if (a.Palette[i].Red != b.Palette[i].Red || a.Palette[i].Green != b.Palette[i].Green ||
        a.Palette[i].Blue != b.Palette[i].Blue) {
      return false;
    }
  }
  return true;
}

// The clipping limits are inclusive, hence the - 1 on the right and bottom. Drawing narrows the
// clipping rectangle, and a loader that left it so would cut off whatever is drawn next.
bool ViewportIsWholeScreen(const ScreenServices& s) {
  return s.ClipLeft == 0 && s.ClipTop == 0 && s.ClipRight == kScreenWidth - 1 &&
         s.ClipBottom == kScreenHeight - 1 && s.OriginX == 0 && s.OriginY == 0;
}

// Every screen pixel: inside the image at (left, top) the image's (masked) colour, the
// background everywhere else.
void ExpectImageShown(const ScreenServices& s, const IndexedImage& image, int left, int top,
                      int mask, const std::string& what) {
  // Both loops stop at the fifth wrong pixel, so a picture that is wrong throughout doesn't flood
  // the test output.
  int wrong = 0;
  for (int y = 0; y < kScreenHeight && wrong < 5; ++y) {
    for (int x = 0; x < kScreenWidth && wrong < 5; ++x) {
      // The loops run over the screen and not over the image, so pixels drawn outside the image
      // are caught too, while image parts beyond the screen are not looked at.
      const int ix = x - left;
      const int iy = y - top;
      const bool inside = ix >= 0 && iy >= 0 && ix < image.width && iy < image.height;
      const int expected = inside ? image.at(ix, iy) & mask : kBackground;
      if (PixelAt(s, x, y) != expected) {
        ++wrong;
        ADD_FAILURE() << what << ": pixel (" << x << "," << y << ") is " << PixelAt(s, x, y)
                      << ", expected " << expected;
      }
    }
  }
}

}  // namespace

TEST(Bitmap, EveryLayoutDrawsTheImageAtItsPlace) {
  const struct {
    int bits;
    BmpCompression compression;
  } layouts[] = {{8, BmpCompression::None},
                 {4, BmpCompression::None},
                 {8, BmpCompression::Rle8},
                 {4, BmpCompression::Rle4}};
  // The widths give rows with and without filler; an 8-bit row of 33 pixels, for one, is stored in
  // 36 bytes. All sizes stay within 318x198 and, placed at (13, 5), within the screen: 13 + 300 is
  // 313 and 5 + 190 is 195. So none is moved or cut.
  const struct {
    int width, height;
  } sizes[] = {{1, 1}, {10, 3}, {5, 4}, {33, 7}, {300, 2}, {7, 190}};
  for (const auto& layout : layouts) {
    for (const auto& size : sizes) {
      // A 4-bit pixel holds 0 to 15, so larger colour numbers could not come back from the file
      // unchanged.
      const int colours = layout.bits == 8 ? 256 : 16;
      const IndexedImage image =
          StretchImage(size.width, size.height, colours, static_cast<std::uint32_t>(size.width));
      Screen screen;
      float x = 13;
      float y = 5;
      Show(screen.s(), EncodeBmp(image, TestPalette(), layout.bits, layout.compression), x, y);
      const std::string what = std::to_string(layout.bits) + " bits, compression " +
                               std::to_string(static_cast<int>(layout.compression)) + ", " +
                               std::to_string(size.width) + "x" + std::to_string(size.height);
      ExpectImageShown(screen.s(), image, 13, 5, 255, what);
      EXPECT_EQ(x, 13) << what;
      EXPECT_EQ(y, 5) << what;
      EXPECT_TRUE(ViewportIsWholeScreen(screen.s())) << what;
    }
  }
}

TEST(Bitmap, RowPaddingIsSkippedNotDrawn) {
  // 8-bit width 10: rows of 12 bytes whose two filler bytes are not 0; 4-bit width 5: rows of
  // 4 bytes, 3 used, the last nibble and byte filler. The column right of the image lies inside
  // the clipping rectangle, so drawn filler would show there.
  const struct {
    int bits, width;
    std::string rows;  // bottom row first
    // Unlike the rows above, these are listed top row first, as they appear on the screen. Each
    // has one column more than the image, which must stay background.
    std::vector<std::string> expected;
  } cases[] = {
      {8, 10,
       Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xEE, 0xEE, 11, 12, 13, 14, 15, 1, 2, 3, 4, 5, 0xEE,
              0xEE}),
       {"bcdef12345.", "123456789a."}},
      {4, 5, Bytes({0x12, 0x34, 0x5E, 0xEE, 0x67, 0x89, 0xAE, 0xEE}), {"6789a.", "12345."}},
  };
  for (const auto& c : cases) {
    Screen screen;
    float x = 4;
    float y = 6;
    Show(screen.s(), WrapBmpPixelData(c.width, 2, c.bits, 0, TestPalette(), c.rows), x, y);
    for (std::size_t row = 0; row < c.expected.size(); ++row) {
      for (std::size_t column = 0; column < c.expected[row].size(); ++column) {
        const char mark = c.expected[row][column];
        // A dot stands for the background, and any other mark is one hex digit. In the 4-bit case
        // the bytes 12 34 5E give 1 2 3 4 5, and the filler nibble E would show as 14 in the sixth
        // column if it were drawn.
        const int expected = mark == '.' ? kBackground : std::stoi(std::string(1, mark), nullptr, 16);
        EXPECT_EQ(PixelAt(screen.s(), 4 + static_cast<int>(column), 6 + static_cast<int>(row)),
                  expected)
            << c.bits << " bits, row " << row << " column " << column;
      }
    }
  }
}

TEST(Bitmap, ScreenSizedImageIsDrawnFromTheCornerWithoutItsBottomRow) {
  const IndexedImage image = StretchImage(320, 200, 256, 99);
  for (BmpCompression compression : {BmpCompression::None, BmpCompression::Rle8}) {
    Screen screen;
    float x = 10;
    float y = 10;
    Show(screen.s(), EncodeBmp(image, TestPalette(), 8, compression), x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // The loader leaves screen row 199 alone, so the expected image gets the background there;
    // comparing with the full image would report that row as wrong.
    IndexedImage visible = image;
    for (int column = 0; column < 320; ++column) visible.at(column, 199) = kBackground;
    ExpectImageShown(screen.s(), visible, 0, 0, 255, "320x200");
  }
}

TEST(Bitmap, ImagesWiderThan318OrTallerThan198AreDrawnFromTheCorner) {
  // Both limits are inclusive: 318x198 stays at (1, 1) and covers columns 1 to 318 and rows 1 to
  // 198. One pixel more in either direction moves the image to 0 in both, so 319x10 loses its y as
  // well.
  const struct {
    int width, height;
    bool atCorner;
  } cases[] = {{318, 198, false}, {319, 10, true}, {10, 199, true}, {318, 2, false}, {2, 198, false}};
  for (const auto& c : cases) {
    const IndexedImage image = StretchImage(c.width, c.height, 256, 3);
    Screen screen;
    float x = 1;
    float y = 1;
    Show(screen.s(), EncodeBmp(image, TestPalette(), 8, BmpCompression::None), x, y);
    const int place = c.atCorner ? 0 : 1;
    EXPECT_EQ(x, static_cast<float>(place)) << c.width << "x" << c.height;
    EXPECT_EQ(y, static_cast<float>(place)) << c.width << "x" << c.height;
    ExpectImageShown(screen.s(), image, place, place, 255,
                     std::to_string(c.width) + "x" + std::to_string(c.height));
  }
}

// The colour table follows the information header, whose size common tools write as 40, 108
// or 124 bytes; the rows follow the table.
TEST(Bitmap, PaletteTakesTheFirstEntriesOfTheTableAfterTheInfoHeaderDividedByFour) {
  for (int bits : {8, 4}) {
    for (std::uint32_t headerSize : {40u, 108u, 124u}) {
      const std::string what =
          std::to_string(bits) + " bits, header of " + std::to_string(headerSize) + " bytes";
      Screen screen;
      // bits * bits is 64 for 8 bits and 16 for 4 bits, the number of table entries the loader
      // takes over. The image keeps to these colours.
      const IndexedImage image = StretchImage(3, 2, bits * bits, 3);
      std::string file =
          WithInfoHeaderSize(EncodeBmp(image, TestPalette(), bits, BmpCompression::None), headerSize);
      // Entry 5 with levels that are not multiples of 4: blue 7, green 130, red 255.
      const std::size_t entry5 = 14 + headerSize + 4 * 5;
      // A table entry is stored as blue, green, red and a fourth byte. The 14 is the file header,
      // so with a 40-byte information header entry 5 starts at 14 + 40 + 20 = 74.
      file[entry5] = 7;
      file[entry5 + 1] = static_cast<char>(130);
      file[entry5 + 2] = static_cast<char>(255);
      float x = 0;
      float y = 0;
      Show(screen.s(), file, x, y);
      const int used = bits * bits;
      for (int i = 0; i < 256; ++i) {
        // The division by four drops the remainder: 255 gives 63, 130 gives 32 and 7 gives 1. From
        // entry 64 or 16 on, the default palette must still be in place, although an 8-bit file's
        // table has 256 entries.
        const Rgb6 expected =
            i == 5 ? Rgb6{63, 32, 1} : i < used ? TestPalette()[static_cast<std::size_t>(i)]
                                                : DefaultPalette()[static_cast<std::size_t>(i)];
        const Rgb6 got = screen.s().Palette[static_cast<std::size_t>(i)];
        EXPECT_TRUE(got.Red == expected.Red && got.Green == expected.Green &&
                    got.Blue == expected.Blue)
            << what << ", entry " << i;
      }
      ExpectImageShown(screen.s(), image, 0, 0, 255, what);
    }
  }
}

// A 6x4 picture of five colours as ImageMagick's "convert in.png out.bmp" writes it: 4 bits per
// pixel, a 124-byte header and a colour table at offset 138.
TEST(Bitmap, AFileWrittenByImageMagickShowsItsColours) {
  const auto bytes = ReadWholeFile(PATHLOOM_SOURCE_DIR "/fuzz/corpus/bitmap/imagemagick_v5.bmp");
  // Must stop the test here, since the optional is dereferenced below.
  ASSERT_TRUE(bytes.has_value());
  Screen screen;
  float x = 10;
  float y = 10;
  Show(screen.s(), *bytes, x, y);
  // Red ground; blue at (1,1), lime at (2,2), white at (3,0), a brown at (5,3); 8 bits made 6.
  const struct { int x, y; Rgb6 colour; } pixels[] = {
      {0, 0, {63, 0, 0}}, {1, 1, {0, 0, 63}}, {2, 2, {0, 63, 0}}, {3, 0, {63, 63, 63}},
      {5, 3, {32, 16, 8}},
  };
  for (const auto& p : pixels) {
    // Looks up the colour through the palette instead of comparing pixel numbers, because the
    // order of the colours in the table is the choice of the program that wrote the file.
    const Rgb6 shown =
        screen.s().Palette[static_cast<std::size_t>(PixelAt(screen.s(), 10 + p.x, 10 + p.y))];
    EXPECT_EQ(shown, p.colour) << p.x << "," << p.y;
  }
}

TEST(Bitmap, LargeUncompressedImagesAreShrunkToTheDrawingSize) {
  // 8 bits shrink to 320x200 and 4 bits to 640x480, sampling the nearest stored pixel; of the
  // 4-bit drawing only the part inside the screen is kept.
  const struct {
    // Once one side is too large, both sides take the drawing size, so 400x100 is made narrower
    // but also twice as high. A side of 1 stays 1.
    int bits, width, height, drawWidth, drawHeight;
  } cases[] = {{8, 641, 401, 320, 200}, {8, 400, 100, 320, 200}, {8, 100, 250, 320, 200},
               {4, 700, 500, 640, 480}, {8, 400, 1, 320, 1},     {4, 1, 600, 1, 480}};
  for (const auto& c : cases) {
    const IndexedImage image = StretchImage(c.width, c.height, c.bits == 8 ? 256 : 16, 5);
    Screen screen;
    float x = 30;
    float y = 30;
    Show(screen.s(), EncodeBmp(image, TestPalette(), c.bits, BmpCompression::None), x, y);
    EXPECT_EQ(x, 0);
    // The expected image is cut to what can be seen: 320 columns, and 199 rows because the last
    // screen row is not drawn.
    IndexedImage expected(std::min(c.drawWidth, 320), std::min(c.drawHeight, 199));
    for (int j = 0; j < expected.height; ++j) {
      for (int i = 0; i < expected.width; ++i) {
        // Maps the first and last drawn pixels onto the first and last stored ones. With 641
        // pixels drawn as 320, i = 1 gives 640 / 319, about 2.006, so pixel 2, and i = 319 gives
        // pixel 640. A drawing width of 1 would divide by zero and takes pixel 0.
        const int px = c.drawWidth > 1 ? RoundHalfEven(i * (c.width - 1.0) / (c.drawWidth - 1)) : 0;
        const int py =
            c.drawHeight > 1 ? RoundHalfEven(j * (c.height - 1.0) / (c.drawHeight - 1)) : 0;
        expected.at(i, j) = image.at(px, py);
      }
    }
    ExpectImageShown(screen.s(), expected, 0, 0, 255,
                     std::to_string(c.width) + "x" + std::to_string(c.height));
  }
}

TEST(Bitmap, WideFourBitImageWithinItsDrawingSizeIsNotShrunk) {
  const IndexedImage image = StretchImage(400, 150, 16, 8);
  Screen screen;
  float x = 3;
  float y = 3;
  Show(screen.s(), EncodeBmp(image, TestPalette(), 4, BmpCompression::None), x, y);
  // 400x150 is within the 640x480 that 4-bit images may take, so pixels map one to one. It is
  // still wider than 318 and starts at the corner, and columns 320 to 399 fall off the screen.
  IndexedImage visible(320, 150);
  for (int j = 0; j < 150; ++j) {
    for (int i = 0; i < 320; ++i) visible.at(i, j) = image.at(i, j);
  }
  ExpectImageShown(screen.s(), visible, 0, 0, 255, "400x150");
}

TEST(Bitmap, ShrunkRunLengthRowsShowTheLastPixelOfEachScreenColumn) {
  // 4 bits, 1280 wide: positions are halved, so up to three pixels meet on one screen column.
  std::string stream = Bytes({0, 255});
  // Neighbouring pixels differ by 7 modulo 16, so a column that shows the wrong one of its pixels
  // is noticed.
  auto nibble = [](int i) { return (i * 7 + 3) % 16; };
  // A literal of 255 pixels takes 128 bytes, the last with an unused low nibble. That is an even
  // count, so no padding byte follows.
  for (int i = 0; i < 255; i += 2) {
    stream += static_cast<char>(nibble(i) << 4 | (i + 1 < 255 ? nibble(i + 1) : 0));
  }
  // A run of 200 pixels in turn 9 and 10, then the end of the row and the end of the image. Rows
  // are stored from the bottom, so all this belongs to screen row 1.
  stream += Bytes({200, 0x9A, 0, 0, 0, 1});
  Screen screen;
  Screen expected;
  // Writing in pixel order lets the last pixel win. Pixels 3, 4 and 5 fall at 1.5, 2 and 2.5,
  // which all round to the even 2, so column 2 ends with nibble(5) = 38 % 16 = 6.
  for (int i = 0; i < 455; ++i) {
    const int colour = i < 255 ? nibble(i) : (i - 255) % 2 == 0 ? 9 : 10;
    expected.s().Frame[kScreenWidth + static_cast<std::size_t>(RoundHalfEven(i / 2.0))] =
        static_cast<std::uint8_t>(colour);
  }
  float x = 0;
  float y = 0;
  Show(screen.s(), WrapBmpPixelData(1280, 2, 4, 2, TestPalette(), stream), x, y);
  EXPECT_EQ(screen.s().Frame, expected.s().Frame);
}

TEST(Bitmap, ShrunkRunLengthImagesDrawOnlyTheTopRowOfEachScreenRow) {
  // 8 bits, 400 high: rows are halved, so image rows 0 and 1 meet on screen row 0, 3 and 4 on
  // screen row 2. The lower row of each pair is read past, even where the upper one leaves
  // pixels undrawn.
  std::string stream;
  // Counts down because the bottom row is stored first. Even rows have a run of 3 pixels and odd
  // rows one of 6, each in the colour py % 16, so both the length and the colour tell which row
  // was drawn.
  for (int py = 399; py >= 0; --py) {
    stream += py % 2 == 0 ? Bytes({3, py % 16}) : Bytes({6, py % 16});
    stream += Bytes({0, 0});
  }
  Screen screen;
  Screen expected;
  for (int py = 0; py < 400; ++py) {
    // A row counts as the top one if the row above it lands on another screen row. Row 3 falls at
    // 1.5 and rounds to 2 while row 2 rounds to 1, so row 3 is drawn; row 4 also gives 2 and is
    // not.
    const bool top = py == 0 || RoundHalfEven((py - 1) / 2.0) != RoundHalfEven(py / 2.0);
    const int screenRow = RoundHalfEven(py / 2.0);
    // Screen row 199 is never drawn. The limit also keeps row 399, which rounds to 200, from being
    // written past the end of the frame.
    if (!top || screenRow > 198) continue;
    for (int px = 0; px < (py % 2 == 0 ? 3 : 6); ++px) {
      expected.s().Frame[static_cast<std::size_t>(screenRow * kScreenWidth + px)] =
          static_cast<std::uint8_t>(py % 16);
    }
  }
  // These two lines test the expected picture itself, to make sure that it holds the telling
  // cases: a longer row that is drawn, and one that would show beside a shorter row if it were not
  // skipped.
  EXPECT_EQ(expected.s().Frame[2 * kScreenWidth + 5], 3);  // row 3 drawn, all six pixels
  EXPECT_EQ(expected.s().Frame[4], kBackground);           // row 1 read past
  float x = 0;
  float y = 0;
  Show(screen.s(), WrapBmpPixelData(10, 400, 8, 1, TestPalette(), stream), x, y);
  EXPECT_EQ(screen.s().Frame, expected.s().Frame);
}

TEST(Bitmap, MissingFileIsNotAValidBitmap) {
  Screen screen;
  Screen reference;
  float x = 10;
  float y = 10;
  ShowBitmap(screen.s(), "/nonexistent/folder/sheet.bmp", x, y);
  // Printing the line with the same function on a second screen gives the expected pixels without
  // tying the test to the font or the text position.
  PrintLine(reference.s(), "/nonexistent/folder/sheet.bmp is NOT a valid bitmap file!");
  EXPECT_EQ(screen.s().Frame, reference.s().Frame);
}

// Files broken on purpose, and what each must give: the pixels drawn (a grid of hex colours, "."
// for the background, its top left at the image's place), one of the loader's messages, or a
// fatal error with its message.
TEST(Bitmap, BrokenAndHostileFiles) {
  const auto palette = TestPalette();
  // A 3x2 8-bit image: top row 1 2 3, bottom row 4 5 6.
  IndexedImage small(3, 2);
  for (int i = 0; i < 6; ++i) small.at(i % 3, i / 3) = static_cast<std::uint8_t>(i + 1);
  // Each 3-pixel row is padded to 4 bytes, so the file has 14 + 40 + 1024 + 8 = 1086 bytes, with
  // the rows at offset 1078. The cut lengths, offsets and messages below depend on this size.
  const std::string plain = EncodeBmp(small, palette, 8, BmpCompression::None);
  // The height is signed because a negative one means top row first. In the 6x4 case below, 3 9
  // and the literal 1 2 3 fill the bottom row with 999123; 0 0 goes up to row 2, and the move 0 2
  // 2 1 goes two right and one up, so 77 lands in row 1 from column 2.
  auto rle8 = [&](std::int32_t w, std::int32_t h, std::initializer_list<int> stream) {
    return WrapBmpPixelData(w, h, 8, 1, palette, Bytes(stream));
  };
  // Counts are in pixels, not bytes: the literal 0 5 AB CD E0 0 gives a b c d e, with an unused
  // nibble and then a padding byte. The run 5 12 gives 1 2 1 2 1.
  auto rle4 = [&](std::int32_t w, std::int32_t h, std::initializer_list<int> stream) {
    return WrapBmpPixelData(w, h, 4, 2, palette, Bytes(stream));
  };
  // A 64-entry table followed at once by the rows, with a data offset of 0.
  const std::string rightAfterTable =
      Patched(WrapBmpPixelData(3, 2, 8, 0, palette, "").substr(0, kBmpColourTableOffset + 256) +
                  Bytes({4, 5, 6, 0, 1, 2, 3, 0}),
              kBmpDataOffsetField, 4, 0);
  // 65535x65535 run-length: moved up to the top row, a run of 255 pixels covers screen x 0 to 1.
  std::string toTheTop;
  // The 256 moves of 255 rows make 65280, and the last move of 254 reaches row 65534, the top one
  // of 65535.
  for (int i = 0; i < 256; ++i) toTheTop += Bytes({0, 2, 0, 255});
  const std::string hugeRle =
      WrapBmpPixelData(65535, 65535, 8, 1, palette, toTheTop + Bytes({0, 2, 0, 254, 255, 5, 0, 1}));

  const std::string notValid = "x.bmp is NOT a valid bitmap file!";
  const std::string os2 = "x.bmp is an OS/2 version bitmap file!";
  const std::string notFourOrEight = "File is NOT an 8-bit or 4-bit bitmap file!";
  enum class Kind { Drawn, Message, Fatal };
  const struct {
    const char* name;
    std::string file;
    Kind kind;
    std::string message;              // the printed line or the fatal error's text
    // The grid need not cover the screen: whatever lies outside it is expected to be background
    // too, since whole frames are compared.
    std::vector<std::string> grid{};  // for Drawn
    bool atCorner = false;            // a large image drawn from (0, 0)
  } cases[] = {
      {"empty file", "", Kind::Message, notValid},
      {"one byte", "B", Kind::Message, notValid},
      {"wrong signature", "XM" + plain.substr(2), Kind::Message, notValid},
      {"cut inside the file header", plain.substr(0, 16), Kind::Fatal,
       "x.bmp: file ends inside the header"},
      {"cut inside the fields read", plain.substr(0, 31), Kind::Fatal,
       "x.bmp: file ends inside the header"},
      {"cut after the fields read", plain.substr(0, 40), Kind::Fatal,
       "x.bmp: file ends inside the header"},
      {"OS/2 header of 12 bytes", Patched(plain, kBmpHeaderSizeField, 4, 12), Kind::Message, os2},
      {"OS/2 header of 64 bytes", Patched(plain, kBmpHeaderSizeField, 4, 64), Kind::Message, os2},
      {"OS/2 header in a short file", Patched(plain, kBmpHeaderSizeField, 4, 12).substr(0, 26),
       Kind::Message, os2},
      {"header of 16 bytes", Patched(plain, kBmpHeaderSizeField, 4, 16), Kind::Message, notValid},
      {"header running past the data offset", Patched(plain, kBmpHeaderSizeField, 4, 2000),
       Kind::Message, notValid},
      {"header running past the end, data offset 0",
       Patched(Patched(plain, kBmpHeaderSizeField, 4, 0xFFFFFFFFu), kBmpDataOffsetField, 4, 0),
       Kind::Fatal, "x.bmp: file ends inside the header"},
      {"24 bits", Patched(plain, kBmpBitsField, 2, 24), Kind::Message, notFourOrEight},
      {"1 bit", Patched(plain, kBmpBitsField, 2, 1), Kind::Message, notFourOrEight},
      {"width 0", Patched(plain, kBmpWidthField, 4, 0), Kind::Message, notValid},
      {"negative width", Patched(plain, kBmpWidthField, 4, static_cast<std::uint32_t>(-3)),
       Kind::Message, notValid},
      {"height 0", Patched(plain, kBmpHeightField, 4, 0), Kind::Message, notValid},
      {"height INT_MIN", Patched(plain, kBmpHeightField, 4, 0x80000000u), Kind::Message, notValid},
      {"rows stored top row first", Patched(plain, kBmpHeightField, 4, static_cast<std::uint32_t>(-2)),
       Kind::Drawn, "", {"456.", "123.", "...."}},
      {"run-length 8-bit data in a 4-bit image", WrapBmpPixelData(2, 1, 4, 1, palette, Bytes({2, 7, 0, 1})),
       Kind::Message, notValid},
      {"run-length 4-bit data in an 8-bit image", WrapBmpPixelData(2, 1, 8, 2, palette, Bytes({2, 7, 0, 1})),
       Kind::Message, notValid},
      {"run-length rows top row first", rle8(2, -1, {2, 7, 0, 1}), Kind::Message, notValid},
      {"data offset inside the headers", Patched(plain, kBmpDataOffsetField, 4, 30), Kind::Message,
       notValid},
      {"data offset at the end", Patched(plain, kBmpDataOffsetField, 4, 1086), Kind::Fatal,
       "x.bmp: the pixel data at offset 1086 lies past the end of the file (1086 bytes)"},
      {"data offset near 2^31", Patched(plain, kBmpDataOffsetField, 4, 0x7FFFFFF0u), Kind::Fatal,
       "x.bmp: the pixel data at offset 2147483632 lies past the end of the file (1086 bytes)"},
      {"data offset 2^32 - 1", Patched(plain, kBmpDataOffsetField, 4, 0xFFFFFFFFu), Kind::Fatal,
       "x.bmp: the pixel data at offset 4294967295 lies past the end of the file (1086 bytes)"},
      {"data offset 0 means right after 64 entries", rightAfterTable, Kind::Drawn, "",
       {"123.", "456.", "...."}},
      {"cut inside the colour table", plain.substr(0, 100), Kind::Fatal,
       "x.bmp: file ends inside the colour table"},
      {"cut inside the pixel rows", plain.substr(0, plain.size() - 1), Kind::Fatal,
       "x.bmp: file ends inside the pixel rows"},
      {"65535x65535 uncompressed",
       Patched(Patched(plain, kBmpWidthField, 4, 65535), kBmpHeightField, 4, 65535), Kind::Fatal,
       "x.bmp: file ends inside the pixel rows"},
      {"width times height past 32 bits",
       Patched(Patched(plain, kBmpWidthField, 4, 65536), kBmpHeightField, 4, 65536), Kind::Fatal,
       "x.bmp: file ends inside the pixel rows"},
      {"largest width and height",
       Patched(Patched(plain, kBmpWidthField, 4, 0x7FFFFFFF), kBmpHeightField, 4, 0x80000001u),
       Kind::Fatal, "x.bmp: file ends inside the pixel rows"},
      {"runs, padded literal, end of row, move up the image, end of image",
       rle8(6, 4, {3, 9, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 2, 1, 2, 7, 0, 1}), Kind::Drawn, "",
       {"......", "..77..", "......", "999123", "......"}},
      {"run-length 4-bit: alternating runs, odd literal padded",
       rle4(6, 2, {0, 5, 0xAB, 0xCD, 0xE0, 0, 1, 0xF0, 0, 0, 5, 0x12, 0, 1}), Kind::Drawn, "",
       {"12121..", "abcdef.", "......."}},
      {"run past the end of the row", rle8(4, 1, {10, 7, 0, 1}), Kind::Drawn, "", {"7777."}},
      {"literal past the end of the row keeps the stream in step",
       rle8(4, 2, {0, 5, 1, 2, 3, 4, 5, 0, 0, 0, 2, 9, 0, 1}), Kind::Drawn, "",
       {"99...", "1234.", "....."}},
      {"4-bit literal past the end of the row",
       rle4(2, 2, {0, 7, 0x12, 0x34, 0x56, 0x70, 0, 0, 2, 0x88, 0, 1}), Kind::Drawn, "",
       {"88.", "12.", "..."}},
      {"move past the right edge", rle8(4, 2, {0, 2, 200, 0, 3, 7, 0, 0, 1, 8, 0, 1}), Kind::Drawn,
       "", {"8....", ".....", "....."}},
      {"move past the top stops decoding", rle8(4, 2, {2, 7, 0, 2, 0, 5, 3, 8}), Kind::Drawn, "",
       {".....", "77...", "....."}},
      {"last row ended without the end mark", rle8(2, 1, {2, 7, 0, 0}), Kind::Drawn, "", {"77."}},
      {"data after the end mark is not drawn", rle8(2, 2, {2, 7, 0, 1, 2, 9, 2, 9}), Kind::Drawn,
       "", {"...", "77.", "..."}},
      {"stream ends before the image is complete", rle8(4, 2, {2, 7}), Kind::Fatal,
       "x.bmp: file ends inside the run-length data"},
      {"stream ends inside a move", rle8(4, 2, {2, 7, 0, 2, 1}), Kind::Fatal,
       "x.bmp: file ends inside the run-length data"},
      {"stream ends inside a pair", rle8(4, 2, {2}), Kind::Fatal,
       "x.bmp: file ends inside the run-length data"},
      {"stream ends inside a literal", rle8(4, 2, {0, 5, 1, 2}), Kind::Fatal,
       "x.bmp: file ends inside the run-length data"},
      {"literal without its padding byte at the end", rle8(4, 2, {0, 3, 1, 2, 3}), Kind::Fatal,
       "x.bmp: file ends inside the run-length data"},
      {"65535x65535 run-length, scaled into the screen", hugeRle, Kind::Drawn, "", {"55.", "..."},
       true},
      {"run-length 4-bit runs past the screen",
       rle4(640, 2, {255, 0x77, 255, 0x77, 255, 0x77, 0, 0, 0, 1}), Kind::Drawn, "",
       {std::string(320, '.'), std::string(320, '7'), std::string(320, '.')}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    Screen expected;
    // The file is shown at (4, 6) in each case, and an image too large for that place is expected
    // at (0, 0).
    const int left = c.atCorner ? 0 : 4;
    const int top = c.atCorner ? 0 : 6;
    float x = 4;
    float y = 6;
    switch (c.kind) {
      case Kind::Drawn:
        // A throw here ends the whole test, and the cases after it are not run.
        ASSERT_NO_THROW(Show(screen.s(), c.file, x, y));
        for (std::size_t row = 0; row < c.grid.size(); ++row) {
          for (std::size_t column = 0; column < c.grid[row].size(); ++column) {
            const char mark = c.grid[row][column];
            if (mark == '.') continue;
            // The frame is one array of rows, so a mark in grid row 1, column 2 of an image at (4,
            // 6) goes to 7 * 320 + 6 = 2246.
            expected.s().Frame[(static_cast<std::size_t>(top) + row) * kScreenWidth +
                               static_cast<std::size_t>(left) + column] =
                static_cast<std::uint8_t>(std::stoi(std::string(1, mark), nullptr, 16));
          }
        }
        EXPECT_EQ(x, static_cast<float>(left));
        EXPECT_EQ(y, static_cast<float>(top));
        break;
      case Kind::Message:
        ASSERT_NO_THROW(Show(screen.s(), c.file, x, y));
        PrintLine(expected.s(), c.message);
        // A refused file must not have changed the palette, so the loader has to decide on the
        // refusal before it takes over any colours.
        EXPECT_TRUE(SamePalette(screen.s(), expected.s()));
        break;
      case Kind::Fatal:
        try {
          Show(screen.s(), c.file, x, y);
          // Reached only if the loader returns normally. An exception of another type is not
          // caught here, and the test framework reports it as a failure.
          ADD_FAILURE() << "no fatal error";
        } catch (const FatalError& error) {
          EXPECT_EQ(std::string(error.what()), c.message);
        }
        break;
    }
    // After a fatal error the frame is left out of the comparison, as rows may have been drawn
    // before the file ran out.
    if (c.kind != Kind::Fatal) {
      EXPECT_EQ(screen.s().Frame, expected.s().Frame);
    }
    // This holds after a fatal error as well, so the loader must put the viewport back even when
    // it leaves by an exception.
    EXPECT_TRUE(ViewportIsWholeScreen(screen.s()));
  }
}
