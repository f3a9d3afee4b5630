// The top-ten panel and the background gradient colours.
#include <gtest/gtest.h>

#include "play_fixture.h"
#include "screens/title.h"
#include "temp_folder.h"
#include "test_assets.h"

namespace {

// Draws the panel with stand-in pictures in a scratch folder.
void DrawPanel(Game& game) {
  // The folder has to outlive the drawing call below, which reads both pictures from it.
  TempFolder folder;
  folder.Write("pic/TITLE.TXT", SolidPictureText(4, 4, 3));
  folder.Write("pic/TOPTEN.TXT", SolidPictureText(2, 2, 4));
  DrawTitleAndTopTen(game);
}

}  // namespace

TEST(TopTen, PanelRowsAndPlaceholderTable) {
  PlayFixture f;
  LoadTestFont(f.game);
  DrawPanel(f.game);
  EXPECT_EQ(PixelAt(f.game, 215, 100), 4);   // left edge colour 4
  EXPECT_EQ(PixelAt(f.game, 315, 100), 43);  // right edge colour 43
  for (int r = 1; r <= 10; ++r) {
    const int y = 13 * r + 8;
    // The sample lies six pixels below the row's top, so row 1 is probed at y 27 and row 2 at y
    // 40; odd and even rows alternate between two colours.
    EXPECT_EQ(PixelAt(f.game, 311, y + 6), r % 2 == 1 ? 42 : 41) << r;
    EXPECT_EQ(f.game.topTen.TopScores[static_cast<std::size_t>(r)], 100 - 10 * r);
    EXPECT_EQ(f.game.topTen.TopNames[static_cast<std::size_t>(r)], std::string("Name ") + char('A' + r - 1));
  }
  EXPECT_EQ(f.game.sprites.ScoreDigitBackground.Width, 7);
  EXPECT_EQ(f.game.sprites.ScoreDigitBackground.Height, 16);
}

TEST(TopTen, RedrawingOneRowTouchesNoOther) {
  PlayFixture f;
  LoadTestFont(f.game);
  DrawPanel(f.game);
  const auto before = f.game.Frame;
  f.game.topTen.TopNames[4] = "Changed";
  DrawTopTenRows(f.game, 4, 4);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const auto i = static_cast<std::size_t>(y * kScreenWidth + x);
      // Row 4 starts at 13 * 4 + 8 = 60 and is 13 pixels high, so only y 60 to 72 may change.
      if (y < 60 || y > 72) {
        ASSERT_EQ(f.game.Frame[i], before[i]) << x << "," << y;
      }
    }
  }
}

TEST(TopTen, GradientColoursAreSetUnclampedAndCycleAsATriangle) {
  PlayFixture f;
  LoadTestFont(f.game);
  // The preset must be in place before the panel is drawn, because drawing derives the cycle from
  // it.
  f.game.tables.GradientPreset[5] = GradientRow{43, 13, 63, 2.5f, 1, 0};
  DrawPanel(f.game);
  const auto& cycle = f.game.tables.GradientCycle;
  EXPECT_EQ(cycle[0], cycle[36]);
  EXPECT_EQ(cycle[18], cycle[54]);
  EXPECT_EQ(cycle[0][0], 88);  // 43 + 2.5 * 18, handed on without clamping
  EXPECT_EQ(cycle[18][0], 43);
  // The step is rounded before it is added: 43 + 2 gives 45, whereas rounding the sum 45.5 half to
  // even would give 46.
  EXPECT_EQ(cycle[19][0], 45);  // 2.5 rounds half to even, to 2
  // The palette keeps the low six bits, so 88 wraps to 24.
  EXPECT_EQ(f.game.Palette[218].Red, 88 & 63);
  EXPECT_EQ(f.game.Palette[200].Red, 43);
  EXPECT_EQ(f.game.Palette[220].Red, 36);  // lower bands from preset 0
}
