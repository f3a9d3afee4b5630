// Tests of picture descriptions: each step paints the pixels it says, broken steps are reported.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fatal_message.h"
#include "pictures/picture_description.h"

namespace {

// Rows of an image written as characters: '.' the transparent colour 255, '0'-'9' colours 0-9,
// 'a' 250, 'b' 251, 'w' 15.
IndexedImage FromRows(const std::vector<std::string>& rows) {
  // Digits are worked out by arithmetic at the lookup below, so only the colours above 9 need an
  // entry here. An unlisted character makes at() throw std::out_of_range, so a slip in a test's
  // rows stops that test instead of painting some colour.
  static const std::map<char, std::uint8_t> legend = {{'.', 255}, {'a', 250}, {'b', 251},
                                                       {'w', 15}};
  // The first row alone sets the width, so there must be at least one row and all rows need the
  // same length: the tail of a longer row would be dropped without notice.
  IndexedImage image(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      image.at(x, y) = c >= '0' && c <= '9' ? static_cast<std::uint8_t>(c - '0') : legend.at(c);
    }
  }
  return image;
}

// Undoes FromRows for the colours it can produce and turns every other colour into '?'. Since
// FromRows never yields such a colour, a stray one in a rendered picture always shows up as a
// difference, though '?' doesn't tell which colour it was.
std::string ToRows(const IndexedImage& image) {
  std::string text;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const int v = image.at(x, y);
      text += v <= 9 ? static_cast<char>('0' + v)
              : v == 255 ? '.'
              : v == 250 ? 'a'
              : v == 251 ? 'b'
              : v == 15  ? 'w'
                         : '?';
    }
    // Ending each row keeps images of different shapes apart: without it, 2 by 3 and 3 by 2 pixels
    // of one colour would give the same text.
    text += '\n';
  }
  return text;
}

struct StepCase {
  const char* name;
  const char* steps;  // after "picture T.TXT", "transparent 255" and "size"
  // These rows also give the size of the picture, so a case needs no size of its own.
  std::vector<std::string> expected;
};

// Each case is rendered from a full description and compared with its rows. In the shadow case the
// 2 by 2 block at 0,0 is shifted by 1,1 and would cover 1,1 to 2,2; pixel 1,1 already holds 250
// and keeps it, so only three pixels become 3. In the bands case row 0 stays 250, colour 5 starts
// at row 1 and colour 6 at row 3.
TEST(PictureDescription, StepsPaintTheirPixels) {
  const std::vector<StepCase> cases = {
      {"rect and frame", "rect 1 1 3 2 4\nframe 0 3 5 2 7",
       {".....", ".444.", ".444.", "77777", "77777"}},
      {"lines include both ends", "line 0 0 3 0 3\nline 4 0 4 2 2", {"33332", "....2", "....2"}},
      {"replace", "rect 0 0 3 1 2\nreplace 2 6", {"666", "..."}},
      {"outline around, also diagonally", "rect 2 2 1 1 250\noutline 250 0",
       {".....", ".000.", ".0a0.", ".000.", "....."}},
      {"outline only over the colour it covers",
       "rect 0 0 5 1 4\nrect 2 1 1 1 250\noutline 250 0", {"44444", ".0a0.", ".000."}},
      {"outline over any colour", "rect 0 0 5 1 4\nrect 2 1 1 1 250\noutline 250 0 any",
       {"40004", ".0a0.", ".000."}},
      {"shadow falls only on the transparent colour", "rect 0 0 2 2 250\nshadow 250 1 1 3",
       {"aa.", "aa3", ".33"}},
      {"edge on the top side", "rect 0 1 3 3 250\nedge 250 top 251",
       {"...", "bbb", "aaa", "aaa"}},
      {"edge on the right side", "rect 0 0 3 2 250\nedge 250 right 251", {"aab", "aab"}},
      {"bands by rows", "rect 0 0 2 4 250\nbands 250 1 5 3 6", {"aa", "55", "55", "66"}},
      {"flood fills one region", "frame 0 0 4 4 1\nflood 1 1 8\nflood 0 0 2",
       {"2222", "2882", "2882", "2222"}},
      {"straight track across the middle", "track 0 0 6 lr 2 3",
       {"......", "......", "333333", "333333", "......", "......"}},
      {"crossing", "track 0 0 4 + 2 3", {".33.", "3333", "3333", ".33."}},
      {"bend between the left and top sides", "track 0 0 6 lu 2 3",
       {"..33..", ".333..", "333...", "33....", "......", "......"}},
      {"polygon", "polygon 5 0,0 4,0 4,2 0,2", {"5555", "5555", "...."}},
      {"disc", "disc 2 2 1 9", {".....", "..9..", ".999.", "..9..", "....."}},
      {"flood along a winding region, up and down its runs",
       "rect 0 0 6 4 1\nrect 1 1 1 3 2\nrect 3 0 1 3 2\nflood 0 0 8",
       {"888288", "828288", "828288", "828888"}},
      // Shapes far larger than the image, or hanging over its edges, keep to the image.
      {"rect reaching in from far above and left", "rect -3999 -3999 4000 4000 3",
       {"3....", ".....", "....."}},
      {"rect running far past the bottom right", "rect 4 2 4000 4000 3",
       {".....", ".....", "....3"}},
      {"track hanging over the left edge", "track -3 0 6 lr 2 3",
       {"...", "...", "333", "333", "...", "..."}},
      {"polygon hanging over the left edge", "polygon 5 -10,0 2,0 2,2 -10,2",
       {"55..", "55..", "...."}},
      {"disc about the top-left corner", "disc 0 0 1 9", {"99.", "9..", "..."}},
      {"letters hanging over the left edge", "letters 8 5 2 0\ntext -1 0 1 7 II",
       {"7.77", "7.77", "7.77", "7.77", "7.77", "7.77", "7.77", "7.77"}},
  };
  for (const StepCase& c : cases) {
    const IndexedImage expected = FromRows(c.expected);
    // The transparent line has to precede the size line, otherwise the description is refused; the
    // size comes from the expected rows, so both texts have the same shape.
    const std::string text = std::string("picture T.TXT\ntransparent 255\nsize ") +
                             std::to_string(expected.width) + " " +
                             std::to_string(expected.height) + "\n" + c.steps + "\n";
    const RenderedPicture picture = RenderPictureDescription("case.pic", text);
    // Comparing text instead of pixel vectors makes a failure show both pictures row by row.
    EXPECT_EQ(ToRows(picture.image), ToRows(expected)) << c.name;
    EXPECT_EQ(picture.transparent, 255) << c.name;
    EXPECT_EQ(picture.fileName, "T.TXT") << c.name;
  }
}

TEST(PictureDescription, CommentsBlankLinesAndOpaquePictures) {
  const RenderedPicture picture = RenderPictureDescription(
      "opaque.pic", "# a comment\n\npicture Opaque_1.txt   # the file\nsize 2 1\nrect 1 0 1 1 3\n");
  EXPECT_EQ(picture.fileName, "Opaque_1.txt");
  // Without a transparent line the picture reports -1, which no pixel value can equal.
  EXPECT_EQ(picture.transparent, -1);
  // The rect paints only x = 1, so the 0 before it is the colour an opaque picture starts with.
  EXPECT_EQ(picture.image.pixels, (std::vector<std::uint8_t>{0, 3}));
}

TEST(PictureDescription, LettersMayFillTheirWholeAllowance) {
  const std::string text = "picture L.TXT\nsize 4 4\nletters 200 2 128 0\ntext 0 0 1 1 " +
                           std::string(39, 'I') + "\nletter 0 0 1 I\n";
  EXPECT_EQ(RenderPictureDescription("letters.pic", text).image.at(3, 3), 1);
}

TEST(PictureDescription, LettersUseTheStyleGivenBefore) {
  const RenderedPicture picture = RenderPictureDescription(
      "letters.pic",
      "picture L.TXT\ntransparent 255\nsize 20 10\nletters 8 5 2 0\ntext 1 1 2 7 I I\n"
      "letter 12 1 6 L\n");
  // Two strokes 2 wide, a blank of 2 and spacing 2 between: I at 1, I at 1+2+2+2+2 = 9.
  for (int y = 1; y <= 8; ++y) {
    EXPECT_EQ(picture.image.at(1, y), 7);
    EXPECT_EQ(picture.image.at(2, y), 7);
    // Column 3 follows the first I, which covers columns 1 and 2, so it must keep the transparent
    // colour.
    EXPECT_EQ(picture.image.at(3, y), 255);
    EXPECT_EQ(picture.image.at(9, y), 7);
    EXPECT_EQ(picture.image.at(12, y), 6);  // the stem of the L
  }
  // The L starts at 12 and is 5 wide, so 16 is its last column. It covers rows 1 to 8, and strokes
  // 2 thick put the foot in rows 7 and 8, leaving row 6 clear.
  EXPECT_EQ(picture.image.at(16, 8), 6);  // the foot of the L, two rows high
  EXPECT_EQ(picture.image.at(16, 7), 6);
  EXPECT_EQ(picture.image.at(16, 6), 255);
}

TEST(PictureDescription, BrokenStepsNameTheSourceAndLine) {
  const std::string head = "picture T.TXT\ntransparent 255\nsize 4 4\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {head + "paint 1 1", "bad.pic: line 4: unknown step 'paint'"},
      {head + "rect 1 1 2", "bad.pic: line 4: rect needs 5 values"},
      {head + "rect 1 1 2 2 256", "bad.pic: line 4: 256 is outside 0 to 255"},
      {head + "rect 1 x 2 2 1", "bad.pic: line 4: 'x' is not a whole number"},
      {head + "rect 1 1 0 2 1", "bad.pic: line 4: 0 is outside 1 to 4000"},
      {head + "\n\nring 1 1 2 3 4 5", "bad.pic: line 6: ring needs 5 or 7 numbers"},
      {head + "polygon 1 0,0 1,1 2;2", "bad.pic: line 4: '2;2' is not a point X,Y"},
      {head + "edge 1 up 2", "bad.pic: line 4: 'up' is not top, bottom, left or right"},
      {head + "track 0 0 4 lx 2 3", "bad.pic: line 4: 'lx' is not a track"},
      {head + "text 0 0 1 3 Hi", "bad.pic: line 4: no block letter for 'i'"},
      {head + "letter 0 0 3 AB", "bad.pic: line 4: no block letter 'AB'"},
      {head + "letters 8 5 9 0", "bad.pic: line 4: 9 is outside 1 to 8"},
      {head + "size 3 3", "bad.pic: line 4: the size is already given"},
      {head + "transparent 3", "bad.pic: line 4: transparent must come before size"},
      {"picture T.TXT\nsize 4 4\nshadow 1 1 1 2", "bad.pic: line 3: without a transparent"},
      {"picture T.TXT\nrect 0 0 1 1 1", "bad.pic: line 2: 'rect' before size"},
      {"picture ../up.txt", "bad.pic: line 1: '../up.txt' is not a plain NAME.TXT"},
      {"picture T.BMP", "bad.pic: line 1: 'T.BMP' is not a plain NAME.TXT"},
      {"size 2 2", "bad.pic: line 1: no picture line"},
      {"picture T.TXT", "bad.pic: line 1: no size line"},
      {"picture T.TXT\nsize 321 10", "bad.pic: line 2: 321 is outside 1 to 320"},
      // Letters 128 by 200: forty fill the letter boxes a description may have, one more is
      // refused, in a text or on its own.
      {head + "letters 200 2 128 0\ntext 0 0 1 1 " + std::string(40, 'I') + "\nletter 0 0 1 I",
       "bad.pic: line 6: the letters of the description cover more than 1024000 pixels"},
      {head + "letters 200 2 128 0\ntext 0 0 1 1 " + std::string(41, 'I'),
       "bad.pic: line 5: the letters of the description cover more than 1024000 pixels"},
  };
  for (const auto& c : cases) {
    const std::string& text = c.first;
    const std::string& expected = c.second;
    const std::string message = FatalMessage([&] { RenderPictureDescription("bad.pic", text); });
    // Only the start of the message is compared, so an expected text may stop before the message
    // does. A message that is empty or too short still fails, because substr then returns less
    // than the expected text.
    EXPECT_EQ(message.substr(0, expected.size()), expected) << text;
  }
}

}  // namespace
