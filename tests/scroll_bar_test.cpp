// The scroll bar with its arrow buttons and the slider thumb of the countdown set-up.
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <tuple>
#include <utility>

#include "gfx/draw_commands.h"
#include "gfx/scroll_bar.h"
#include "test_screen.h"

namespace {

using Points = std::set<std::pair<int, int>>;

// The pixels of one colour inside a rectangle, both corners included.
Points PixelsOf(const ScreenServices& screen, int colour, int x1, int y1, int x2, int y2) {
  Points points;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (PixelAt(screen, x, y) == colour) points.emplace(x, y);
    }
  }
  return points;
}

// Columns of an arrow, each as x, top row, bottom row.
Points Columns(std::initializer_list<std::tuple<int, int, int>> columns) {
  Points points;
  for (const auto& [x, top, bottom] : columns) {
    for (int y = top; y <= bottom; ++y) points.emplace(x, y);
  }
  return points;
}

// The countdown slider's bar: x 30, y 120, length 160, colour 43.
constexpr int kX = 30, kY = 120, kLength = 160, kBarColour = 43;

// A screen of colour 7, so that black pixels drawn stand out from untouched ones.
struct GreyScreen : TestGame {
  GreyScreen() { game.Frame.fill(7); }
};

TEST(ScrollBar, BarHasOutlinedBevelledButtons) {
  GreyScreen t;
  DrawScrollBar(t.game, kX, kY, kLength, kBarColour);
  EXPECT_EQ(PixelAt(t.game, 100, 125), kBarColour);
  EXPECT_EQ(PixelAt(t.game, 100, 120), kBarColour);
  EXPECT_EQ(PixelAt(t.game, 189, 131), 0);  // corners of the button outlines
  EXPECT_EQ(PixelAt(t.game, 190, 131), 7);  // nothing beyond the bar
  EXPECT_EQ(PixelAt(t.game, 29, 125), 7);
  for (int buttonLeft : {kX, kX + kLength - 12}) {
    for (int i = 0; i <= 11; ++i) {  // the black outline
      EXPECT_EQ(PixelAt(t.game, buttonLeft + i, kY), 0);
      EXPECT_EQ(PixelAt(t.game, buttonLeft + i, kY + 11), 0);
      EXPECT_EQ(PixelAt(t.game, buttonLeft, kY + i), 0);
      EXPECT_EQ(PixelAt(t.game, buttonLeft + 11, kY + i), 0);
    }
    for (int i = 1; i <= 10; ++i) {  // white top and right, grey bottom and left
      EXPECT_EQ(PixelAt(t.game, buttonLeft + i, kY + 1), 15) << buttonLeft;
      EXPECT_EQ(PixelAt(t.game, buttonLeft + 10, kY + i), i == 10 ? 8 : 15) << buttonLeft;
      EXPECT_EQ(PixelAt(t.game, buttonLeft + i, kY + 10), 8) << buttonLeft;
      EXPECT_EQ(PixelAt(t.game, buttonLeft + 1, kY + i), i == 1 ? 15 : 8) << buttonLeft;
    }
  }
}

TEST(ScrollBar, ArrowsPointOutwards) {
  GreyScreen t;
  DrawScrollBar(t.game, kX, kY, kLength, kBarColour);
  // Inside the left button the tip is at the left, inside the right one at the right.
  EXPECT_EQ(PixelsOf(t.game, 0, kX + 2, kY + 2, kX + 9, kY + 9),
            Columns({{34, 125, 126}, {35, 124, 127}, {36, 123, 128}, {37, 123, 128}}));
  const int right = kX + kLength - 12;
  EXPECT_EQ(PixelsOf(t.game, 0, right + 2, kY + 2, right + 9, kY + 9),
            Columns({{182, 123, 128}, {183, 123, 128}, {184, 124, 127}, {185, 125, 126}}));
}

TEST(ScrollBar, RotationIsClearedAfterwards) {
  GreyScreen t;
  DrawScrollBar(t.game, kX, kY, kLength, kBarColour);
  EXPECT_EQ(t.game.Rotation, -1);
  PlotPixel(t.game, 100, 50, 9);
  DrawCommands(t.game, "r3");
  EXPECT_EQ(PixelAt(t.game, 103, 50), 9);
  EXPECT_EQ(PixelAt(t.game, 97, 50), 7);
}

// Checks the thumb spans left..right and the track around it is untouched.
void ExpectThumbAt(const ScreenServices& s, int left, int right, int colour) {
  for (int x = left + 1; x <= right - 1; ++x) {
    EXPECT_EQ(PixelAt(s, x, kY + 1), 15) << x;
    for (int k = 0; k <= 3; ++k) {
      EXPECT_EQ(PixelAt(s, x, kY + 5 - k), colour - k) << x << " row " << kY + 5 - k;
      EXPECT_EQ(PixelAt(s, x, kY + 5 + k), colour - k) << x << " row " << kY + 5 + k;
    }
    EXPECT_EQ(PixelAt(s, x, kY + 9), 24) << x;
    EXPECT_EQ(PixelAt(s, x, kY + 10), 8) << x;
  }
  for (int y = kY + 1; y <= kY + 10; ++y) {
    EXPECT_EQ(PixelAt(s, left, y), 8) << left << "," << y;
    EXPECT_EQ(PixelAt(s, right, y), y == kY + 10 ? 8 : 15) << right << "," << y;
  }
  // The track beside the thumb: grey top edge, white bottom edge, its own colour between.
  for (int x = kX + 13; x <= kX + kLength - 14; ++x) {
    if (x >= left && x <= right) continue;
    EXPECT_EQ(PixelAt(s, x, kY + 1), 8) << x;
    EXPECT_EQ(PixelAt(s, x, kY + 5), 24) << x;
    EXPECT_EQ(PixelAt(s, x, kY + 10), 15) << x;
  }
}

TEST(ScrollBar, ThumbStandsAtTheValuesPlace) {
  const struct { float value; int left, right; } cases[] = {
      {5, 42, 84},      // the left end of the track
      {10, 61, 103},    // 5 * 93 / 25 = 18.6 goes to 19
      {30, 135, 177},   // the right end
      {17.5f, 88, 130}, // 46.5 goes to the even 46
  };
  for (const auto& c : cases) {
    GreyScreen t;
    DrawScrollBar(t.game, kX, kY, kLength, kBarColour);
    DrawSliderThumb(t.game, kX, kY, kLength, 43, 45, 5, 30, c.value);
    SCOPED_TRACE(c.value);
    ExpectThumbAt(t.game, c.left, c.right, 45);
    // The track's frame and the buttons stay as the bar drew them.
    EXPECT_EQ(PixelAt(t.game, kX + 11, kY + 5), 0);
    EXPECT_EQ(PixelAt(t.game, kX + kLength - 13, kY), 0);
    EXPECT_EQ(PixelAt(t.game, kX + kLength - 13, kY + 11), 0);
    EXPECT_EQ(PixelAt(t.game, kX + 10, kY + 1), 15);
    EXPECT_EQ(PixelAt(t.game, kX + kLength - 2, kY + 1), 15);
  }
}

TEST(ScrollBar, RedrawingTheThumbClearsItsOldPlace) {
  GreyScreen t;
  DrawScrollBar(t.game, kX, kY, kLength, kBarColour);
  DrawSliderThumb(t.game, kX, kY, kLength, 43, 45, 5, 30, 30);
  DrawSliderThumb(t.game, kX, kY, kLength, 43, 100, 5, 30, 5);
  ExpectThumbAt(t.game, 42, 84, 100);
  EXPECT_TRUE(PixelsOf(t.game, 45, kX, kY, kX + kLength - 1, kY + 11).empty());
}

}  // namespace
