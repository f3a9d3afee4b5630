// Writing indexed images as BMP files (see bmp_writer.h).
#include "image/bmp_writer.h"

#include <algorithm>

#include "platform/machine/fatal_error.h"

namespace {

// Emits the lowest byte first and drops whatever lies above size bytes, so 40 written in 4 bytes
// becomes 28 00 00 00 in hex.
void AppendLittleEndian(std::string& out, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void AppendPair(std::string& out, int first, int second) {
  out += static_cast<char>(first);
  out += static_cast<char>(second);
}

// One row of run-length pairs. A run is (count, value): for 8 bits count pixels of one colour,
// for 4 bits count pixels taking the two four-bit colours of value in turn, so a stretch of two
// alternating colours is a run as well. A stretch without a run long enough to pay becomes a
// literal padded to an even number of bytes, or single runs when it is too short for one.
void EncodeRunLengthRow(const std::uint8_t* pixels, int width, bool fourBit, std::string& out) {
  // In a 4-bit row only the low four bits are compared as well as stored, so indices 3 and 19
  // count as one colour.
  auto colour = [&](int i) { return fourBit ? pixels[i] & 15 : pixels[i]; };
  // Length of the run starting at pixel i, at most limit. For 4 bits each pixel is compared with
  // the first or second of the run by turns: 1 2 1 2 1 3 gives 5. Two neighbours therefore always
  // pass as a 4-bit run.
  auto runAt = [&](int i, int limit) {
    int run = 1;
    while (i + run < width && run < limit &&
           colour(i + run) == colour(fourBit ? i + run % 2 : i)) {
      ++run;
    }
    return run;
  };
  // For 4 bits the first colour goes into the high half, so colours 1 and 2 give 0x12. A run of
  // one leaves the low half 0 instead of reading a pixel that may lie past the row's end.
  auto runValue = [&](int i, int run) {
    if (!fourBit) return colour(i);
    return colour(i) << 4 | (run > 1 ? colour(i + 1) : 0);
  };
  const int worthwhile = fourBit ? 4 : 3;
  int i = 0;
  while (i < width) {
    // The count is stored in one byte, hence 255: a row of 300 equal 8-bit pixels becomes runs of
    // 255 and 45.
    const int run = runAt(i, 255);
    if (run >= worthwhile) {
      AppendPair(out, run, runValue(i, run));
      i += run;
      continue;
    }
    // The literal grows until a worthwhile run begins, the row ends or its one-byte count is full.
    // The pixel at start has just failed the run test, so at least one pixel is taken and the
    // outer loop always advances.
    const int start = i;
    while (i < width && i - start < 255 && runAt(i, worthwhile) < worthwhile) ++i;
    const int count = i - start;
    const int perPiece = fourBit ? 2 : 1;
    // After a zero byte the values 0, 1 and 2 mean end of row, end of image and move, so a literal
    // of one or two pixels cannot be expressed.
    if (count < 3) {
      // One pair per pixel for 8 bits, per two pixels for 4 bits: the colours 5 and 7 become 02 57
      // in hex.
      for (int k = start; k < i; k += perPiece) {
        const int pieces = std::min(perPiece, i - k);
        AppendPair(out, pieces, runValue(k, pieces));
      }
      continue;
    }
    AppendPair(out, 0, count);
    // Rounded up, so five 4-bit pixels take three bytes.
    const int bytes = (count + perPiece - 1) / perPiece;
    for (int b = 0; b < bytes; ++b) {
      const int first = start + perPiece * b;
      // With an odd count the last low half stays 0; the test against i keeps the next stretch's
      // first pixel out of it.
      const int low = fourBit && first + 1 < i ? colour(first + 1) : 0;
      out += static_cast<char>(fourBit ? colour(first) << 4 | low : colour(first));
    }
    if (bytes % 2 == 1) out += '\0';
  }
}

// Relies on the checks in EncodeBmp: the image has pixels, and the compression agrees with bits,
// because the run-length form is picked from compression alone.
std::string EncodeRows(const IndexedImage& image, int bits, BmpCompression compression) {
  std::string out;
  // Uncompressed rows are padded to a multiple of four bytes: 5 pixels of 4 bits are 20 bits and
  // take 4 bytes, 10 pixels of 8 bits take 12.
  const std::size_t rowBytes =
      (static_cast<std::size_t>(image.width) * static_cast<std::size_t>(bits) + 31) / 32 * 4;
  for (int y = image.height - 1; y >= 0; --y) {
    const std::uint8_t* row = &image.pixels[static_cast<std::size_t>(y) *
                                            static_cast<std::size_t>(image.width)];
    switch (compression) {
      case BmpCompression::None: {
        // Starting from zeros supplies the padding and lets the two halves of a 4-bit byte be
        // merged in with OR.
        std::string stored(rowBytes, '\0');
        for (int x = 0; x < image.width; ++x) {
          if (bits == 8) {
            stored[static_cast<std::size_t>(x)] = static_cast<char>(row[x]);
          } else {
            // The left pixel of each pair belongs in the high half of the byte.
            const int shift = x % 2 == 0 ? 4 : 0;
            auto& byte = stored[static_cast<std::size_t>(x / 2)];
            byte = static_cast<char>(static_cast<unsigned char>(byte) | (row[x] & 15) << shift);
          }
        }
        out += stored;
        break;
      }
      case BmpCompression::Rle8:
      case BmpCompression::Rle4:
        EncodeRunLengthRow(row, image.width, compression == BmpCompression::Rle4, out);
        AppendPair(out, 0, y == 0 ? 1 : 0);  // end of row, or of the image after its top row
        break;
    }
  }
  return out;
}

}  // namespace

// Checks none of its arguments, so that deliberately odd headers can be built. A depth other than
// 4 or 8 gets no colour table, and the pixel data then follows the headers directly.
std::string WrapBmpPixelData(std::int32_t width, std::int32_t height, int bitsPerPixel,
                             std::uint32_t compression, const std::array<Rgb6, 256>& palette,
                             const std::string& pixelData) {
  const std::uint32_t entries = bitsPerPixel == 4 ? 16 : bitsPerPixel == 8 ? 256 : 0;
  // 54 + 4 * 256 = 1078 for 8 bits, 54 + 4 * 16 = 118 for 4 bits.
  const auto dataOffset = static_cast<std::uint32_t>(kBmpColourTableOffset + 4 * entries);
  std::string out = "BM";
  AppendLittleEndian(out, dataOffset + static_cast<std::uint32_t>(pixelData.size()), 4);
  AppendLittleEndian(out, 0, 4);  // reserved
  AppendLittleEndian(out, dataOffset, 4);
  AppendLittleEndian(out, 40, 4);
  AppendLittleEndian(out, static_cast<std::uint32_t>(width), 4);
  AppendLittleEndian(out, static_cast<std::uint32_t>(height), 4);
  AppendLittleEndian(out, 1, 2);  // planes
  AppendLittleEndian(out, static_cast<std::uint32_t>(bitsPerPixel), 2);
  AppendLittleEndian(out, compression, 4);
  AppendLittleEndian(out, static_cast<std::uint32_t>(pixelData.size()), 4);
  AppendLittleEndian(out, 2835, 4);  // 72 dots per inch, both ways
  AppendLittleEndian(out, 2835, 4);
  AppendLittleEndian(out, entries, 4);
  AppendLittleEndian(out, 0, 4);  // all colours important
  for (std::uint32_t i = 0; i < entries; ++i) {
    const Rgb6& colour = palette[i];
    // Table entries are stored blue, green, red and a zero byte. The mask keeps a level at 63 or
    // less, so the product is at most 252 and fits its byte.
    out += static_cast<char>((colour.Blue & 63) * 4);
    out += static_cast<char>((colour.Green & 63) * 4);
    out += static_cast<char>((colour.Red & 63) * 4);
    out += '\0';
  }
  return out + pixelData;
}

std::string EncodeBmp(const IndexedImage& image, const std::array<Rgb6, 256>& palette,
                      int bitsPerPixel, BmpCompression compression) {
  if (bitsPerPixel != 4 && bitsPerPixel != 8) {
    throw FatalError("BMP writer: " + std::to_string(bitsPerPixel) +
                     " bits per pixel, only 4 and 8 are written");
  }
  // None passes with either depth; only the two run-length forms are tied to one.
  if ((compression == BmpCompression::Rle8 && bitsPerPixel != 8) ||
      (compression == BmpCompression::Rle4 && bitsPerPixel != 4)) {
    throw FatalError("BMP writer: run-length encoding does not match " +
                     std::to_string(bitsPerPixel) + " bits per pixel");
  }
  // Must come before EncodeRows, which takes the address of each row's first pixel.
  if (image.width <= 0 || image.height <= 0) {
    throw FatalError("BMP writer: an image of " + std::to_string(image.width) + "x" +
                     std::to_string(image.height) + " pixels has nothing to write");
  }
  return WrapBmpPixelData(image.width, image.height, bitsPerPixel,
                          static_cast<std::uint32_t>(compression), palette,
                          EncodeRows(image, bitsPerPixel, compression));
}

std::string WithInfoHeaderSize(const std::string& file, std::uint32_t headerSize) {
  constexpr std::uint32_t kFieldsSize = 40;
  // A file shorter than 54 bytes has no complete set of fields to read or patch.
  if (headerSize < kFieldsSize || file.size() < kBmpColourTableOffset) {
    throw FatalError("BMP writer: no information header of " + std::to_string(headerSize) +
                     " bytes in a file of " + std::to_string(file.size()) + " bytes");
  }
  // A header of 124 bytes adds 84, which moves the pixel data of an 8-bit file from 1078 to 1162.
  const std::uint32_t added = headerSize - kFieldsSize;
  std::string grown = file;
  grown.insert(kBmpColourTableOffset, std::string(added, '\0'));
  PatchBmpField(grown, 2, 4, static_cast<std::uint32_t>(grown.size()));
  std::uint32_t dataOffset = 0;
  // Reads the old offset from its highest byte down. The condition tests i before lowering it, so
  // the unsigned index visits 3, 2, 1, 0 and stops without wrapping.
  for (std::size_t i = 4; i-- > 0;) {
    dataOffset = dataOffset << 8 | static_cast<unsigned char>(file[kBmpDataOffsetField + i]);
  }
  PatchBmpField(grown, kBmpDataOffsetField, 4, dataOffset + added);
  PatchBmpField(grown, kBmpHeaderSizeField, 4, headerSize);
  return grown;
}

void PatchBmpField(std::string& file, std::size_t offset, int size, std::uint32_t value) {
  // The size is compared with the room left after offset, because offset + size could wrap around
  // for a huge offset. The test of offset before it keeps that subtraction from wrapping too.
  if ((size != 2 && size != 4) || offset > file.size() ||
      static_cast<std::size_t>(size) > file.size() - offset) {
    throw FatalError("BMP writer: no field of " + std::to_string(size) + " bytes at offset " +
                     std::to_string(offset) + " in a file of " + std::to_string(file.size()) +
                     " bytes");
  }
  for (int i = 0; i < size; ++i) {
    file[offset + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}
