// Capturing and pasting blocks row by row gives what the pixel-by-pixel definition gives: at
// the screen's edges, off it, in a viewport with its own origin, and in every paste mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/machine/fatal_error.h"
#include "platform/machine/rounding.h"
#include "test_screen.h"

namespace {

// Every pixel a different-looking colour, so a shifted or missed pixel shows.
void FillWithPattern(ScreenServices& screen) {
  for (std::size_t i = 0; i < screen.Frame.size(); ++i) {
    screen.Frame[i] = static_cast<std::uint8_t>((i * 37 + i / kScreenWidth * 11 + 5) & 255);
  }
}

// A capture by its definition: each pixel of the rectangle as ReadPixel reads it.
std::vector<std::uint8_t> CapturedPixelByPixel(const ScreenServices& screen, int x1, int y1,
                                               int x2, int y2) {
  std::vector<std::uint8_t> pixels;
  for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) {
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) {
      pixels.push_back(static_cast<std::uint8_t>(ReadPixel(screen, x, y)));
    }
  }
  return pixels;
}

// A paste by its definition: each pixel of the block combined with the screen's one by one.
std::vector<std::uint8_t> PastedPixelByPixel(const ScreenServices& screen, double x, double y,
                                             const SpriteBlock& block, PasteMode mode) {
  std::vector<std::uint8_t> frame(screen.Frame.begin(), screen.Frame.end());
  const int left = RoundHalfEven(x) + screen.OriginX;
  const int top = RoundHalfEven(y) + screen.OriginY;
  for (int row = 0; row < block.Height; ++row) {
    for (int column = 0; column < block.Width; ++column) {
      std::uint8_t& pixel = frame[static_cast<std::size_t>((top + row) * kScreenWidth + left + column)];
      const std::uint8_t value = block.Pixels[static_cast<std::size_t>(row * block.Width + column)];
      if (mode == PasteMode::Copy) pixel = value;
      if (mode == PasteMode::And) pixel = static_cast<std::uint8_t>(pixel & value);
      if (mode == PasteMode::Or) pixel = static_cast<std::uint8_t>(pixel | value);
    }
  }
  return frame;
}

// A viewport: its corners and whether points count from its corner.
struct Viewport {
  int Left, Top, Right, Bottom;
  bool Relative;
};
constexpr Viewport kWholeScreen{0, 0, kScreenWidth - 1, kScreenHeight - 1, false};

}  // namespace

TEST(BlockCopy, CaptureAgreesWithReadingEachPixel) {
  const struct {
    Viewport view;
    int x1, y1, x2, y2;
  } cases[] = {
      {kWholeScreen, 8, 42, 28, 62},                   // inside
      {kWholeScreen, 28, 62, 8, 42},                   // corners given the other way round
      {kWholeScreen, 0, 0, 0, 0},                      // one pixel at the corner
      {kWholeScreen, 310, 190, 329, 209},              // past the right and bottom edges
      {kWholeScreen, -7, -3, 5, 8},                    // before the left and top edges
      {kWholeScreen, -20, 50, -5, 60},                 // wholly left of the screen
      {kWholeScreen, 330, 50, 340, 60},                // wholly right of it
      {kWholeScreen, 10, -30, 20, -1},                 // wholly above it
      {kWholeScreen, 10, 200, 20, 230},                // wholly below it
      {kWholeScreen, -5, 100, 330, 101},               // wider than the screen
      {{30, 40, 209, 189, true}, 0, 0, 29, 29},        // counted from a viewport's corner
      {{30, 40, 209, 189, true}, -40, -45, -20, -30},  // before the screen from that corner
      {{30, 40, 209, 189, true}, 280, 150, 299, 170},  // past the screen from that corner
      {{30, 40, 209, 189, false}, 25, 35, 45, 55},     // a viewport does not clip a capture
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2
                                    << " in a viewport at " << c.view.Left << "," << c.view.Top);
    TestGame t;
    FillWithPattern(t.game);
    SetViewport(t.game, c.view.Left, c.view.Top, c.view.Right, c.view.Bottom, c.view.Relative);
    SpriteBlock block(1000);
    // Something left in the block from before must not show through.
    block.Pixels.assign(1000, 99);
    CaptureBlock(t.game, c.x1, c.y1, c.x2, c.y2, block);
    EXPECT_EQ(block.Width, std::abs(c.x2 - c.x1) + 1);
    EXPECT_EQ(block.Height, std::abs(c.y2 - c.y1) + 1);
    EXPECT_EQ(block.Pixels, CapturedPixelByPixel(t.game, c.x1, c.y1, c.x2, c.y2));
    EXPECT_EQ(t.game.Cursor.X, c.x2);
    EXPECT_EQ(t.game.Cursor.Y, c.y2);
  }
}

TEST(BlockCopy, PasteAgreesWithCombiningEachPixel) {
  const struct {
    Viewport view;
    double x, y;
    int width, height;
  } cases[] = {
      {kWholeScreen, 40, 50, 30, 30},             // inside
      {kWholeScreen, 0, 0, 30, 30},               // at the top left corner
      {kWholeScreen, 290, 170, 30, 30},           // touching the right and bottom edges
      {kWholeScreen, 0, 199, 320, 1},             // the whole last row
      {kWholeScreen, 12.5, 41.5, 17, 31},         // halves rounded to even
      {kWholeScreen, 100, 100, 3, 3},             // narrower than four pixels
      {kWholeScreen, 100, 100, 5, 3},             // four to seven pixels wide
      {kWholeScreen, 150, 60, 15, 4},             // eight, four, two and one
      {kWholeScreen, 316, 1, 4, 199},             // a column four wide at the right edge
      {kWholeScreen, 312, 0, 8, 2},               // eight wide, at the right edge
      {kWholeScreen, 200, 20, 9, 2},              // one more than eight
      {{30, 40, 209, 189, true}, 0, 0, 20, 20},   // counted from a viewport's corner
      {{30, 40, 209, 189, true}, 159, 129, 21, 21},  // touching that viewport's far corner
      {{30, 40, 209, 189, false}, 30, 40, 180, 150},  // filling that viewport exactly
  };
  for (const PasteMode mode : {PasteMode::Copy, PasteMode::And, PasteMode::Or}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode) << " at " << c.x << ","
                                      << c.y << " in a viewport at " << c.view.Left << ","
                                      << c.view.Top);
      TestGame t;
      FillWithPattern(t.game);
      SetViewport(t.game, c.view.Left, c.view.Top, c.view.Right, c.view.Bottom, c.view.Relative);
      SpriteBlock block;
      block.Width = c.width;
      block.Height = c.height;
      for (int i = 0; i < c.width * c.height; ++i) {
        block.Pixels.push_back(static_cast<std::uint8_t>(i * 53 + 17));
      }
      const std::vector<std::uint8_t> expected = PastedPixelByPixel(t.game, c.x, c.y, block, mode);
      PasteBlock(t.game, c.x, c.y, block, mode);
      EXPECT_EQ(std::vector<std::uint8_t>(t.game.Frame.begin(), t.game.Frame.end()), expected);
      EXPECT_EQ(t.game.Cursor.X, RoundHalfEven(c.x));
      EXPECT_EQ(t.game.Cursor.Y, RoundHalfEven(c.y));
    }
  }
}

TEST(BlockCopy, PasteReachingPastTheClipChangesNothing) {
  const struct {
    Viewport view;
    double x, y;
  } cases[] = {
      {kWholeScreen, -1, 10}, {kWholeScreen, 10, -1}, {kWholeScreen, 291, 10},
      {kWholeScreen, 10, 171}, {{30, 40, 209, 189, false}, 29, 50},
      {{30, 40, 209, 189, true}, 151, 0}, {{30, 40, 209, 189, true}, 0, 121},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " in a viewport at " << c.view.Left
                                    << "," << c.view.Top);
    TestGame t;
    FillWithPattern(t.game);
    SetViewport(t.game, c.view.Left, c.view.Top, c.view.Right, c.view.Bottom, c.view.Relative);
    const auto before = t.game.Frame;
    SpriteBlock block;
    block.Width = block.Height = 30;
    block.Pixels.assign(900, 1);
    EXPECT_THROW(PasteBlock(t.game, c.x, c.y, block, PasteMode::Copy), FatalError);
    EXPECT_EQ(t.game.Frame, before);
  }
}
