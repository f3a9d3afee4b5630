// Tests of the block letters: each fills its box as one closed piece with the counters it should.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pictures/block_letters.h"
#include "platform/machine/fatal_error.h"
#include "image/raster.h"

namespace {

constexpr int kMargin = 3;
constexpr std::uint8_t kPaper = 0;
constexpr std::uint8_t kInk = 9;

struct Shape {
  int pieces = 0;  // 4-connected pieces of ink
  int holes = 0;   // pieces of paper closed in by ink
};

// Counts the pieces of one colour in an image by filling each one away.
int CountPieces(IndexedImage image, std::uint8_t colour) {
  int pieces = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.at(x, y) != colour) continue;
      ++pieces;
      FloodFillImage(image, x, y, static_cast<std::uint8_t>(colour + 100));
    }
  }
  return pieces;
}

Shape Analyse(const IndexedImage& image) {
  IndexedImage paper = image;
  FloodFillImage(paper, 0, 0, 200);  // the paper around the letter, reached from the margin
  return Shape{CountPieces(image, kInk), CountPieces(paper, kPaper)};
}

const std::vector<LetterStyle>& Styles() {
  static const std::vector<LetterStyle> styles = {
      {36, 17, 7, 6}, {16, 10, 4, 3}, {30, 21, 8, 7}, {32, 24, 8, 8}, {30, 20, 7, 6}};
  return styles;
}

TEST(BlockLetters, EachLetterFillsItsBoxAsOnePieceWithItsCounters) {
  const std::vector<std::pair<char, int>> holes = {
      {'A', 1}, {'D', 1}, {'E', 0}, {'G', 0}, {'H', 0}, {'I', 0}, {'L', 0}, {'M', 0}, {'N', 0},
      {'O', 1}, {'P', 1}, {'R', 1}, {'S', 0}, {'T', 0}, {'U', 0}, {'W', 0}, {'Y', 0}, {'!', 0}};
  for (const LetterStyle& style : Styles()) {
    for (const auto& [letter, expectedHoles] : holes) {
      const int width = BlockLetterWidth(letter, style);
      IndexedImage image(width + 2 * kMargin, style.height + 2 * kMargin, kPaper);
      DrawBlockLetter(image, letter, kMargin, kMargin, style, kInk);
      const std::string what = std::string("'") + letter + "' at height " +
                               std::to_string(style.height);

      // Ink only inside the box, and on each of its four sides.
      bool top = false, bottom = false, left = false, right = false;
      for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
          if (image.at(x, y) != kInk) continue;
          const int bx = x - kMargin;
          const int by = y - kMargin;
          ASSERT_TRUE(bx >= 0 && by >= 0 && bx < width && by < style.height)
              << what << " inks (" << bx << ", " << by << ") outside its box";
          top = top || by == 0;
          bottom = bottom || by == style.height - 1;
          left = left || bx == 0;
          right = right || bx == width - 1;
        }
      }
      EXPECT_TRUE(top && bottom && left && right) << what << " does not fill its box";

      const Shape shape = Analyse(image);
      EXPECT_EQ(shape.pieces, letter == '!' ? 2 : 1) << what;
      EXPECT_EQ(shape.holes, expectedHoles) << what;
    }
  }
}

TEST(BlockLetters, WidthsFollowTheStyle) {
  const LetterStyle style{30, 20, 7, 6};
  EXPECT_EQ(BlockLetterWidth('O', style), 20);
  EXPECT_EQ(BlockLetterWidth('I', style), 7);
  EXPECT_EQ(BlockLetterWidth('!', style), 7);
  EXPECT_EQ(BlockLetterWidth('M', style), 26);
  EXPECT_EQ(BlockLetterWidth('W', style), 26);
  EXPECT_EQ(BlockLetterWidth(' ', style), 10);
  EXPECT_EQ(BlockTextWidth("", style, 4), 0);
  EXPECT_EQ(BlockTextWidth("HI M", style, 4), 20 + 4 + 7 + 4 + 10 + 4 + 26);
}

// A text is its letters side by side, spacing apart, drawn only where the letters ink.
TEST(BlockLetters, TextSetsItsLettersSideBySide) {
  const LetterStyle style{16, 10, 4, 3};
  IndexedImage text(60, 20, 5);
  EXPECT_EQ(DrawBlockText(text, "LO T", 2, 1, style, 3, kInk), BlockTextWidth("LO T", style, 3));

  IndexedImage expected(60, 20, 5);
  int x = 2;
  for (const char letter : std::string("LO T")) {
    DrawBlockLetter(expected, letter, x, 1, style, kInk);
    x += BlockLetterWidth(letter, style) + 3;
  }
  EXPECT_EQ(text.pixels, expected.pixels);
  // The blank draws nothing: the paper between O and T keeps its colour.
  const int blankLeft = 2 + 10 + 3 + 10 + 3;
  for (int y = 0; y < 20; ++y) {
    for (int bx = blankLeft; bx < blankLeft + 5; ++bx) EXPECT_EQ(text.at(bx, y), 5);
  }
}

TEST(BlockLetters, UnknownLettersAreRefused) {
  IndexedImage image(40, 40);
  EXPECT_FALSE(HasBlockLetter('a'));
  EXPECT_FALSE(HasBlockLetter('B'));
  EXPECT_TRUE(HasBlockLetter('Y'));
  EXPECT_THROW(DrawBlockLetter(image, 'B', 0, 0, LetterStyle{}, 1), FatalError);
  EXPECT_THROW(DrawBlockText(image, "OK", 0, 0, LetterStyle{}, 1, 1), FatalError);
}

}  // namespace
