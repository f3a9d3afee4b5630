// Tests for the picture encoder: encoded images drawn by DrawPicture reproduce them exactly.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/picture.h"
#include "pictures/picture_encoder.h"
#include "platform/machine/fatal_error.h"
#include "platform/files/text_file.h"
#include "test_screen.h"

namespace {

// A background that changes from pixel to pixel and never uses the images' colours (0 to 15).
int BackgroundAt(int x, int y) { return 100 + (x * 7 + y * 13) % 50; }

// Overwrites the whole frame, so that a pixel the picture leaves alone can be checked against
// BackgroundAt later. The values run from 100 to 149 and fit a byte: (3, 2) gets 100 + (21 + 26) %
// 50 = 147.
void FillBackground(ScreenServices& screen) {
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      screen.Frame[static_cast<std::size_t>(y * kScreenWidth + x)] =
          static_cast<std::uint8_t>(BackgroundAt(x, y));
    }
  }
}

using Painter = std::function<int(int x, int y, std::mt19937& random)>;

// One picture and the place to draw it. Left and top keep the whole image on the screen: the
// comparison visits screen pixels alone and would not notice a part beyond them.
struct EncodeCase {
  // Not owned: the string must outlive the case. Cases uses literals, and the random test keeps
  // its std::string for the whole round.
  const char* name;
  int width;
  int height;
  int transparent;  // -1 for none
  int left;
  int top;
  Painter paint;
};

// Calls paint once a pixel, row by row. The generator starts from the same seed in each call, so a
// painter without state gives the same image every time. One that keeps state, as in the random
// test, would carry it into a second call, so its image must be built once and kept.
IndexedImage MakeImage(const EncodeCase& c) {
  std::mt19937 random(1234);
  IndexedImage image(c.width, c.height);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) image.at(x, y) = static_cast<std::uint8_t>(c.paint(x, y, random));
  }
  return image;
}

// Draws the encoded image at its place over the background and compares every screen pixel.
void ExpectDrawnExactly(const EncodeCase& c) {
  const IndexedImage image = MakeImage(c);
  TestGame test;
  // This must come before drawing: see-through pixels, the surroundings and the top-left pixel are
  // expected to show it afterwards.
  FillBackground(test.game);
  TextFile file = TextFileFromString("encoded.txt", EncodePicture(image, c.transparent));
  DrawPictureFile(test.game, file, c.left, c.top);

  int wrong = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const int ix = x - c.left;
      const int iy = y - c.top;
      int expected = BackgroundAt(x, y);
      const bool inside = ix >= 0 && iy >= 0 && ix < c.width && iy < c.height;
      // Drawing leaves the top-left pixel in its earlier colour, so the background is expected
      // there whatever the image holds; the one-pixel image changes nothing. The inside test comes
      // first because ix and iy lie outside the image elsewhere. A transparent value of -1 equals
      // no pixel.
      if (inside && !(ix == 0 && iy == 0) && image.at(ix, iy) != c.transparent) {
        expected = image.at(ix, iy);
      }
      // Every mismatch is counted, but only the first five are reported singly, to keep a badly
      // wrong picture from flooding the output.
      if (PixelAt(test.game, x, y) != expected && ++wrong <= 5) {
        ADD_FAILURE() << c.name << ": screen pixel (" << x << ", " << y << "), picture pixel ("
                      << ix << ", " << iy << ") is " << PixelAt(test.game, x, y)
                      << ", expected " << expected;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << c.name;
}

const std::vector<EncodeCase>& Cases() {
  // Built on the first call, then shared. Two cases differ by one column at the right edge: 270 +
  // 50 = 320 fills the last column, while 269 + 50 = 319 leaves one beside the picture that must
  // come through unchanged.
  static const std::vector<EncodeCase> cases = {
      {"noise of four colours", 60, 40, -1, 30, 20,
       [](int, int, std::mt19937& r) { return static_cast<int>(r() % 4); }},
      {"noise with transparent pixels", 57, 33, 3, 101, 77,
       [](int, int, std::mt19937& r) { return static_cast<int>(r() % 4); }},
      {"mostly transparent with specks", 90, 50, 0, 215, 5,
       [](int, int, std::mt19937& r) { return r() % 9 == 0 ? 1 + static_cast<int>(r() % 15) : 0; }},
      {"long runs and gaps", 171, 91, 9, 30, 10,
       [](int x, int y, std::mt19937&) { return ((x / 13 + y / 7) % 4 == 0) ? 9 : (x / 5 + y) % 6; }},
      {"one-pixel stripes", 41, 12, -1, 7, 150,
       [](int x, int, std::mt19937&) { return x % 2 == 0 ? 15 : 1; }},
      {"checkerboard of colour and holes", 40, 40, 5, 0, 0,
       [](int x, int y, std::mt19937&) { return (x + y) % 2 == 0 ? 5 : 12; }},
      {"a single colour", 200, 22, -1, 10, 2, [](int, int, std::mt19937&) { return 14; }},
      {"wholly transparent", 30, 30, 7, 50, 50, [](int, int, std::mt19937&) { return 7; }},
      {"opaque only in the last column", 25, 20, 0, 90, 90,
       [](int x, int, std::mt19937&) { return x == 24 ? 11 : 0; }},
      {"opaque only in the first column", 25, 20, 0, 90, 90,
       [](int x, int, std::mt19937&) { return x == 0 ? 11 : 0; }},
      {"one pixel", 1, 1, -1, 160, 100, [](int, int, std::mt19937&) { return 4; }},
      {"one column", 1, 30, 2, 160, 100,
       [](int, int y, std::mt19937&) { return y % 3; }},
      {"one row", 77, 1, -1, 3, 199, [](int x, int, std::mt19937&) { return x / 10; }},
      {"touching the right edge of the screen", 50, 30, 0, 270, 40,
       [](int x, int y, std::mt19937&) { return (x * y) % 5; }},
      {"ending one pixel left of the screen edge", 50, 30, -1, 269, 40,
       [](int x, int y, std::mt19937&) { return (x + 2 * y) % 7; }},
      {"touching the bottom of the screen", 64, 25, 1, 100, 175,
       [](int x, int y, std::mt19937&) { return (x / 3 + y / 2) % 3; }},
      {"the whole screen", 320, 200, 6, 0, 0,
       [](int x, int y, std::mt19937& r) { return r() % 50 == 0 ? 6 : ((x / 8) ^ (y / 8)) % 16; }},
      {"rows alternating between empty and full", 80, 30, 0, 20, 20,
       [](int x, int y, std::mt19937&) { return y % 3 == 0 ? 0 : 1 + (x / 20 + y) % 3; }},
  };
  return cases;
}

TEST(PictureEncoder, DrawnPicturesMatchTheirImagesAndLeaveTheirSurroundings) {
  for (const EncodeCase& c : Cases()) ExpectDrawnExactly(c);
}

TEST(PictureEncoder, ManyRandomImagesAtRandomPlaces) {
  // The fixed seed repeats the same 200 images in every run.
  std::mt19937 random(99);
  for (int round = 0; round < 200; ++round) {
    const int width = 1 + static_cast<int>(random() % 120);
    const int height = 1 + static_cast<int>(random() % 60);
    const int colours = 2 + static_cast<int>(random() % 5);
    const int transparent = round % 3 == 0 ? -1 : static_cast<int>(random() % colours);
    const int runLength = 1 + static_cast<int>(random() % 12);
    const std::string name = "random image " + std::to_string(round);
    // The + 1 lets a picture touch the far edge: a width of 120 allows left from 0 to 200. Items
    // in braces are evaluated left to right, so left is drawn before top.
    const EncodeCase c{name.c_str(), width, height, transparent,
                       static_cast<int>(random() % (kScreenWidth - width + 1)),
                       static_cast<int>(random() % (kScreenHeight - height + 1)),
                       [colours, runLength, current = 0](int, int, std::mt19937& r) mutable {
                         // Runs of random length: the colour changes at random points.
                         if (r() % runLength == 0) current = static_cast<int>(r() % colours);
                         // The colour runs on from the end of one row into the next. A run length
                         // of 1 picks anew at each pixel, since r() % 1 is 0.
                         return current;
                       }};
    ExpectDrawnExactly(c);
  }
}

// The text of a picture file: the header, the size, then exactly one field per row in which no
// comma cuts a command, no number has more than four digits and only relative moves appear.
TEST(PictureEncoder, FileLayoutIsHeaderSizeAndOneCleanFieldPerRow) {
  for (const EncodeCase& c : Cases()) {
    const std::string text = EncodePicture(MakeImage(c), c.transparent);
    std::istringstream lines(text);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "<DTXT>+") << c.name;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, std::to_string(c.width) + "," + std::to_string(c.height)) << c.name;
    int fields = 0;
    while (std::getline(lines, line)) {
      ++fields;
      // A wholly transparent row needs its field too, or the rows below it would move up.
      EXPECT_FALSE(line.empty()) << c.name << ": row " << fields;
      int digits = 0;
      for (const char ch : line) {
        // Length of the digit run ending here: 12D1 gives 1, 2, 0, 1. The cast is needed because
        // isdigit is undefined for most negative values.
        digits = std::isdigit(static_cast<unsigned char>(ch)) ? digits + 1 : 0;
        EXPECT_LE(digits, 4) << c.name << ": " << line;
        // The set has no comma, space, sign or M, so this check covers both cut commands and
        // absolute moves.
        EXPECT_NE(std::string("BCDFGLRU0123456789").find(ch), std::string::npos)
            << c.name << ": unexpected '" << ch << "' in " << line;
      }
    }
    EXPECT_EQ(fields, c.height) << c.name;
  }
}

// Runs of one colour cost a few characters each, however long they are.
TEST(PictureEncoder, LongRunsEncodeCompactly) {
  IndexedImage bands(200, 60);
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 200; ++x) bands.at(x, y) = static_cast<std::uint8_t>(x < 100 ? 2 : 3);
  }
  // Two runs a row: two colours, two lines and a move down, well under 20 characters a row.
  const std::string text = EncodePicture(bands);
  // The limit is 1200 characters for 12000 pixels, header and size line included.
  EXPECT_LT(text.size(), 60u * 20u) << text.substr(0, 200);

  IndexedImage sparse(200, 60, 0);
  sparse.at(150, 30) = 9;
  const std::string sparseText = EncodePicture(sparse, 0);
  // Four characters for each row and 40 for the header, the size and the dot make 280.
  EXPECT_LT(sparseText.size(), 60u * 4u + 40u) << sparseText;
}

TEST(PictureEncoder, RefusesImagesItCannotWrite) {
  IndexedImage torn(10, 10);
  torn.pixels.resize(50);
  EXPECT_THROW(EncodePicture(torn), FatalError);
  // Five digits, one more than the layout test allows a number in a row.
  EXPECT_THROW(EncodePicture(IndexedImage(10000, 1)), FatalError);
}

}  // namespace
