// Direct palette writes: rounding of the four values, the bits the display keeps, and recolouring.
#include <gtest/gtest.h>

#include <array>

#include "gfx/palette.h"
#include "test_screen.h"

namespace {

// The colour a pixel shows as 8-bit red, green and blue, as the back ends present it.
std::array<int, 3> Shown(const ScreenServices& screen, int x, int y) {
  const Rgb6& entry = screen.Palette[static_cast<std::size_t>(PixelAt(screen, x, y))];
  return {LevelTo8Bit(entry.Red), LevelTo8Bit(entry.Green), LevelTo8Bit(entry.Blue)};
}

TEST(Palette, ValuesAreRoundedHalfToEvenAndTheDisplayKeepsTheLowSixBits) {
  const struct {
    double index, red, green, blue;
    int entry, shownRed, shownGreen, shownBlue;
  } cases[] = {
      {200, 63, 0, 0, 200, 63, 0, 0},
      {200.5, 2.5, 3.5, 62.5, 200, 2, 4, 62},  // halves go to the even neighbour
      {201.5, 0.49, 0.51, 1.5, 202, 0, 1, 2},
      {256, 10, 20, 30, 0, 10, 20, 30},        // the index port takes the low 8 bits too
      {-1, 1, 2, 3, 255, 1, 2, 3},
      {7, 100, 64, 300, 7, 36, 0, 44},         // 100 = 64 + 36, 300 = 256 + 44
      {8, 63.5, -1, 127, 8, 0, 63, 63},        // 63.5 goes to 64, whose low six bits are 0
  };
  for (const auto& c : cases) {
    TestGame t;
    const auto untouched = t.game.Palette;
    SetPaletteEntry(t.game, c.index, c.red, c.green, c.blue);
    const Rgb6& entry = t.game.Palette[static_cast<std::size_t>(c.entry)];
    EXPECT_EQ(entry.Red & 63, c.shownRed) << c.index;
    EXPECT_EQ(entry.Green & 63, c.shownGreen) << c.index;
    EXPECT_EQ(entry.Blue & 63, c.shownBlue) << c.index;
    for (std::size_t i = 0; i < untouched.size(); ++i) {
      if (i == static_cast<std::size_t>(c.entry)) continue;
      EXPECT_EQ(t.game.Palette[i].Red, untouched[i].Red) << "entry " << i;
      EXPECT_EQ(t.game.Palette[i].Green, untouched[i].Green) << "entry " << i;
      EXPECT_EQ(t.game.Palette[i].Blue, untouched[i].Blue) << "entry " << i;
    }
  }
}

TEST(Palette, AChangeRecoloursPixelsAlreadyDrawn) {
  TestGame t;
  DrawLine(t.game, 10, 10, 20, 10, 200, LineKind::Line);
  PlotPixel(t.game, 30, 30, 201);
  const auto before201 = Shown(t.game, 30, 30);
  SetPaletteEntry(t.game, 200, 63, 0, 0);
  EXPECT_EQ(PixelAt(t.game, 15, 10), 200);  // nothing was redrawn
  EXPECT_EQ(Shown(t.game, 10, 10), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(Shown(t.game, 20, 10), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(Shown(t.game, 30, 30), before201);
  SetPaletteEntry(t.game, 200, 0, 21, 42);
  EXPECT_EQ(Shown(t.game, 15, 10), (std::array<int, 3>{0, 85, 170}));
}

}  // namespace
