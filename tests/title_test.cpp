// The front end's drawing: the title's background bands, the label plate and the blinds wipe.
#include <gtest/gtest.h>

#include "game/blinds_wipe.h"
#include "gfx/vector_font.h"
#include "play_fixture.h"
#include "screens/title.h"
#include "screens/title_plate.h"
#include "test_assets.h"

TEST(Title, BackgroundBandsUseTheirIndicesRowByRow) {
  PlayFixture f;
  // The second argument is the last column painted, itself included: column 319 has its band's
  // colour here, and further down 210 is painted while 211 still holds 0.
  DrawBackground(f.game, 319);
  // Neighbouring rows pin where a band ends: 8 and 9 go from 200 to 201, 175 and 176 from 220 to
  // 221. Row 172 holds index 0, between 218 and 220.
  const struct { int row, colour; } cases[] = {{0, 200}, {8, 200},  {9, 201},   {170, 218},
                                               {171, 218}, {172, 0}, {173, 220}, {175, 220},
                                               {176, 221}, {199, 228}};
  for (const auto& c : cases) {
    EXPECT_EQ(PixelAt(f.game, 0, c.row), c.colour) << c.row;
    EXPECT_EQ(PixelAt(f.game, 319, c.row), c.colour) << c.row;
  }
  PlayFixture narrow;
  DrawBackground(narrow.game, 210);
  EXPECT_EQ(PixelAt(narrow.game, 210, 50), 205);
  EXPECT_EQ(PixelAt(narrow.game, 211, 50), 0);
}

TEST(Title, PlateSpansItsLabelOrTheGivenWidth) {
  // A width of 0 asks for a plate that fits its label, so the -1 beside it is never used. A width
  // of 100 puts the right end at 18 + 100 = 118.
  const struct { float width; int expectedRight; } cases[] = {{0, -1}, {100, 100}};
  for (const auto& c : cases) {
    PlayFixture f;
    LoadTestFont(f.game);
    const float labelWidth = TextWidth(f.game, "HOW TO PLAY?");
    DrawTitlePlate(f.game, 18, 10, "HOW TO PLAY?", c.width);
    const int right = c.width == 0 ? 18 + static_cast<int>(labelWidth) + 22 : 18 + c.expectedRight;
    int rightmost = -1;
    // Scans the whole row, so an outline drawn too far is caught as well as one that stops short;
    // -1 remains if colour 9 is missing.
    for (int x = 0; x < kScreenWidth; ++x) {
      if (PixelAt(f.game, x, 17) == 9) rightmost = x;
    }
    EXPECT_EQ(rightmost, right) << c.width;
    EXPECT_EQ(PixelAt(f.game, 18, 17), 9);  // the left end of the outline
    EXPECT_EQ(PixelAt(f.game, 18 + 8, 12), 1);  // filled blue inside
  }
}

TEST(Title, BlindsWipeRepaintsOnlyTheLeftAreaBelowItsRow) {
  PlayFixture f;
  DrawBackground(f.game, 319);
  DrawLine(f.game, 5, 0, 318, 199, 77, LineKind::FilledBox);  // clutter everywhere but x 0..4
  const auto before = f.game.Frame;
  BlindsWipe(f.game, 50);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const auto i = static_cast<std::size_t>(y * kScreenWidth + x);
      // Both ends count: 203 columns by 149 rows. Inside, a pixel must equal column 0 of its own
      // row, which the clutter left as background; outside, it must not change.
      const bool wiped = y >= 50 && y <= 198 && x >= 9 && x <= 211;
      if (wiped) {
        ASSERT_EQ(f.game.Frame[i], before[static_cast<std::size_t>(y * kScreenWidth)]) << x << "," << y;
      } else {
        ASSERT_EQ(f.game.Frame[i], before[i]) << x << "," << y;
      }
    }
  }
}
