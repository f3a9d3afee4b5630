// The standard VGA 256-colour palette that the 320x200 mode starts with, and palettes as a
// display shows them.
#include <array>

#include "platform/machine/screen_services.h"

namespace {

std::array<Rgb6, 256> BuildDefaultPalette() {
  std::array<Rgb6, 256> palette{};
  // Channels are 6-bit levels from 0 to 63. An index that is never set keeps the zero levels from
  // the initialiser above.
  auto set = [&](int index, int r, int g, int b) {
    palette[static_cast<std::size_t>(index)] = Rgb6{static_cast<std::uint8_t>(r),
                                                    static_cast<std::uint8_t>(g),
                                                    static_cast<std::uint8_t>(b)};
  };
  // Bit 0 of the index adds 42 to blue, bit 1 to green, bit 2 to red, and bit 3 adds 21 to all
  // three. Entry 6 breaks the pattern: its green is 21, not 42, which gives brown.
  constexpr int kText[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i) set(i, kText[i][0], kText[i][1], kText[i][2]);
  constexpr int kGrey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) set(16 + i, kGrey[i], kGrey[i], kGrey[i]);
  // Nine rings of 24 hues, each running blue, magenta, red, yellow, green, cyan and back.
  constexpr int kRings[9][5] = {{0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  // Each hue as (red, green, blue) indices into the ring's levels a..e (0..4).
  constexpr int kHues[24][3] = {{0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3},
                                {4, 0, 2}, {4, 0, 1}, {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0},
                                {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0}, {0, 4, 0}, {0, 4, 1},
                                {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
  // Ring 1, hue 1 lands at 32 + 24 + 1 = 57; its level indices (1, 0, 4) pick 39, 31 and 63 from
  // the ring's row.
  for (int ring = 0; ring < 9; ++ring) {
    for (int hue = 0; hue < 24; ++hue) {
      set(32 + 24 * ring + hue, kRings[ring][kHues[hue][0]], kRings[ring][kHues[hue][1]],
          kRings[ring][kHues[hue][2]]);
    }
  }
  return palette;  // 248 to 255 stay black
}

}  // namespace

const std::array<Rgb6, 256>& DefaultPalette() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::array<Rgb6, 256> palette = BuildDefaultPalette();
  return palette;
}

std::uint8_t LevelTo8Bit(std::uint8_t level) {
  // Only the low six bits count, so 64 reads as 0 and the result never exceeds 255.
  const int v = level & 63;
  // Adding 31, just under half of 63, makes the division round to nearest: 21 gives 85, 42 gives
  // 170, 63 gives 255.
  return static_cast<std::uint8_t>((v * 255 + 31) / 63);
}

std::array<std::uint32_t, 256> PackedPalette(const std::array<Rgb6, 256>& palette, int redShift,
                                             int greenShift, int blueShift, std::uint32_t opaque) {
  std::array<std::uint32_t, 256> packed{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    // Each level is widened before its shift, so a shift of 24 cannot reach an int's sign bit. The
    // shifts must keep the channels apart. With shifts 16, 8, 0 and opaque 0xFF000000, levels (42,
    // 21, 0) pack to 0xFFAA5500.
    packed[i] = opaque | static_cast<std::uint32_t>(LevelTo8Bit(palette[i].Red)) << redShift |
                static_cast<std::uint32_t>(LevelTo8Bit(palette[i].Green)) << greenShift |
                static_cast<std::uint32_t>(LevelTo8Bit(palette[i].Blue)) << blueShift;
  }
  return packed;
}

void SelectGraphicsMode(ScreenServices& screen) {
  screen.Palette = DefaultPalette();
  screen.TextMode = false;
  // Drops any clip and origin left from before; the drawing colour and cursor keep their values.
  ResetViewport(screen);
  // Fills the whole frame with index 0, black in the palette just loaded, and homes the text
  // position.
  ClearScreen(screen);
}
