// The seed files of the BMP loader's fuzzer (see bitmap_seeds.h).
#include "image/bitmap_seeds.h"

#include <array>
#include <cstdint>
#include <initializer_list>

#include "image/bmp_writer.h"
#include "platform/machine/screen_services.h"

namespace {

// Rows of short stretches of a few colours, so that run-length files hold runs and literals.
IndexedImage Stretches(int width, int height, int colours) {
  IndexedImage image(width, height);
  std::uint32_t state = static_cast<std::uint32_t>(width * 31 + height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width;) {
      state = state * 1664525u + 1013904223u;
      const int length = 1 + static_cast<int>((state >> 12) % 7);
      const auto colour = static_cast<std::uint8_t>((state >> 20) % static_cast<std::uint32_t>(colours));
      for (int i = 0; i < length && x < width; ++i, ++x) image.at(x, y) = colour;
    }
  }
  return image;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

}  // namespace

std::vector<SeedFile> BitmapSeeds() {
  const std::array<Rgb6, 256>& palette = DefaultPalette();
  std::string topRowFirst = EncodeBmp(Stretches(9, 4, 256), palette, 8, BmpCompression::None);
  PatchBmpField(topRowFirst, kBmpHeightField, 4, static_cast<std::uint32_t>(-4));
  return {
      {"plain8.bmp", EncodeBmp(Stretches(10, 6, 256), palette, 8, BmpCompression::None)},
      {"plain4.bmp", EncodeBmp(Stretches(5, 6, 16), palette, 4, BmpCompression::None)},
      {"rle8.bmp", EncodeBmp(Stretches(24, 8, 64), palette, 8, BmpCompression::Rle8)},
      {"rle4.bmp", EncodeBmp(Stretches(23, 8, 16), palette, 4, BmpCompression::Rle4)},
      {"top_row_first.bmp", topRowFirst},
      // The 124-byte information header that newer tools write, the colour table after it.
      {"header124.bmp",
       WithInfoHeaderSize(EncodeBmp(Stretches(12, 5, 64), palette, 8, BmpCompression::Rle8), 124)},
      {"shrunk8.bmp", EncodeBmp(Stretches(330, 3, 256), palette, 8, BmpCompression::None)},
      {"shrunk4.bmp", EncodeBmp(Stretches(650, 2, 16), palette, 4, BmpCompression::None)},
      // Runs, an odd literal with its padding, end of row, a move up, end of image.
      {"rle8_escapes.bmp",
       WrapBmpPixelData(8, 4, 8, 1, palette,
                        Bytes({3, 9, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 2, 1, 4, 7, 0, 0, 0, 1}))},
      {"rle4_escapes.bmp",
       WrapBmpPixelData(8, 3, 4, 2, palette,
                        Bytes({5, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 2, 1, 1, 3, 0x77, 0, 1}))},
  };
}
