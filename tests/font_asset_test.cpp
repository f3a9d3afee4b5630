// The game's font HAETTEN.FNT: current with its source, within its metrics, legible, and every
// text of the game fits where the game draws it.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "font/font_source.h"
#include "gfx/draw_commands.h"
#include "gfx/vector_font.h"
#include "lit_pixels.h"
#include "platform/files/asset_file.h"
#include "platform/files/text_file.h"
#include "screens/credits.h"
#include "test_screen.h"

namespace {

const std::string kSourceDir = PATHLOOM_SOURCE_DIR;
const std::string kFontSource = "assets-src/font/haetten.txt";

std::string ReadRepoFile(const std::string& path) {
  const auto data = ReadWholeFile(kSourceDir + "/" + path);
  if (!data) throw std::runtime_error(path + " is missing");
  return *data;
}

using Pixels = PixelSet;

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom are the first pixels outside
};

Box Bounds(const Pixels& pixels) {
  Box box{kScreenWidth, kScreenHeight, -1, -1};
  for (const auto& [x, y] : pixels) {
    box.left = std::min(box.left, x);
    box.top = std::min(box.top, y);
    box.right = std::max(box.right, x + 1);
    box.bottom = std::max(box.bottom, y + 1);
  }
  return box;
}

std::string Show(const Box& box) {
  return "x " + std::to_string(box.left) + ".." + std::to_string(box.right - 1) + ", y " +
         std::to_string(box.top) + ".." + std::to_string(box.bottom - 1);
}

class FontAssetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadVectorFont(loaded.game, kSourceDir + "/assets/HAETTEN");
    source = ParseFontSource(ReadRepoFile(kFontSource), kFontSource);
  }

  const VectorFont& Font() const { return loaded.game.font; }
  float Width(int code) const { return Font().GlyphWidth[static_cast<std::size_t>(code - 32)]; }

  // The pixels of one glyph drawn at (left, top) as DrawText draws it, relative to (left, top).
  Pixels GlyphPixels(int code, int bold) const {
    TestGame test;
    test.game.font = Font();
    test.game.text.TextBold = static_cast<float>(bold);
    SetTextColour(test.game, 15);
    const int left = 40;
    const int top = 30;
    if (code == '&') {
      // DrawText treats "&" as the underline control, so its glyph is drawn the way DrawText
      // draws every other glyph: start pixel, commands, and again one pixel right when bold.
      for (int pass = 0; pass <= bold; ++pass) {
        PlotPixel(test.game, left + pass, top - 1 + Font().GlyphTop[static_cast<std::size_t>(6)],
                  15);
        DrawCommands(test.game, Font().GlyphCommands[static_cast<std::size_t>(6)]);
      }
    } else {
      SetTextPosition(test.game, left, top);
      DrawText(test.game, std::string(1, static_cast<char>(code)));
    }
    Pixels pixels;
    for (const auto& [x, y] : LitPixels(test.game)) pixels.insert({x - left, y - top});
    return pixels;
  }

  // The grid of the source, as pixels; bold adds a copy one pixel to the right.
  Pixels SourcePixels(int code, int bold) const {
    const GlyphGrid& glyph = source.glyphs[static_cast<std::size_t>(code - kFirstFontCode)];
    Pixels pixels;
    for (int x = 0; x < glyph.Width() + bold; ++x) {
      for (int y = 0; y < static_cast<int>(glyph.rows.size()); ++y) {
        const bool ink =
            (x < glyph.Width() && glyph.Ink(x, y)) || (bold > 0 && x > 0 && glyph.Ink(x - 1, y));
        if (ink) pixels.insert({x, y});
      }
    }
    return pixels;
  }

  TestGame loaded;
  FontSource source;
};

}  // namespace

TEST_F(FontAssetTest, CommittedFontIsCurrentWithItsSource) {
  EXPECT_EQ(GenerateFontFile(ReadRepoFile(kFontSource), kFontSource),
            ReadRepoFile("assets/HAETTEN.FNT"))
      << "assets/HAETTEN.FNT is stale: run pathloom-make-font " << kFontSource
      << " assets/HAETTEN.FNT";
}

// The layouts allow a line height of 8 or 9 (help lines stand 10 pixels apart and the framed
// fields are LineHeight + 5 high inside their 16-row slots), digits of at most 5 pixels (bold
// score digits sit in 7-pixel cells), and at most 8 pixels for any glyph (the 8-character
// custom-scenario field must stay inside x 121 to 195).
TEST_F(FontAssetTest, MetricsFitTheLayouts) {
  EXPECT_TRUE(Font().LineHeight == 8 || Font().LineHeight == 9) << Font().LineHeight;
  EXPECT_EQ(Font().LineGap, 2);
  EXPECT_LE(Font().MaxGlyphWidth, 8);
  for (int code = kFirstFontCode; code <= kLastFontCode; ++code) {
    EXPECT_GE(Width(code), 1) << "code " << code << " has no glyph line";
  }
  for (char digit = '0'; digit <= '9'; ++digit) EXPECT_LE(Width(digit), 5) << digit;
  // The capitals of the display face are condensed: 4 pixels or less, M and W 5, I 1.
  for (char capital = 'A'; capital <= 'Z'; ++capital) EXPECT_LE(Width(capital), 5) << capital;
  EXPECT_EQ(Width('I'), 1);
  const float fieldWidth = Font().MaxGlyphWidth * 8 + 9;
  EXPECT_LE(121 + fieldWidth - 1, 195);
}

// Every glyph, plain and bold, draws exactly its source grid inside its box: GlyphWidth (plus one
// when bold) wide and LineHeight high, from the top left of its text position.
TEST_F(FontAssetTest, EveryGlyphDrawsItsGridInsideItsBox) {
  for (int code = kFirstFontCode; code <= kLastFontCode; ++code) {
    for (int bold = 0; bold <= 1; ++bold) {
      SCOPED_TRACE("code " + std::to_string(code) + (bold ? " bold" : " plain"));
      const Pixels pixels = GlyphPixels(code, bold);
      ASSERT_FALSE(pixels.empty());
      const Box box = Bounds(pixels);
      EXPECT_GE(box.left, 0) << Show(box);
      EXPECT_GE(box.top, 0) << Show(box);
      EXPECT_LE(box.right, Width(code) + static_cast<float>(bold)) << Show(box);
      EXPECT_LE(box.bottom, Font().LineHeight) << Show(box);
      EXPECT_EQ(pixels, SourcePixels(code, bold));
    }
  }
}

// Capitals and digits share one height and baseline, the small letters without ascenders or
// descenders one body, and the descenders reach below the baseline.
TEST_F(FontAssetTest, LettersShareTheirLinesAndDescendersGoBelow) {
  const Box capital = Bounds(GlyphPixels('H', 0));
  std::string tall = "ABCDEFGHIKLMNOPRSTUVWXYZ0123456789";
  for (const char c : tall) {
    const Box box = Bounds(GlyphPixels(c, 0));
    EXPECT_EQ(box.top, capital.top) << c;
    EXPECT_EQ(box.bottom, capital.bottom) << c;
  }
  const Box body = Bounds(GlyphPixels('x', 0));
  EXPECT_GT(body.top, capital.top);
  EXPECT_EQ(body.bottom, capital.bottom);
  for (const char c : std::string("acemnorsuvwxz")) {
    const Box box = Bounds(GlyphPixels(c, 0));
    EXPECT_EQ(box.top, body.top) << c;
    EXPECT_EQ(box.bottom, body.bottom) << c;
  }
  for (const char c : std::string("bdhkl")) {
    EXPECT_EQ(Bounds(GlyphPixels(c, 0)).top, capital.top) << c;
  }
  for (const char c : std::string("gjpqy")) {
    EXPECT_GT(Bounds(GlyphPixels(c, 0)).bottom, capital.bottom) << c;
  }
}

// No two characters look alike, plain or bold, and the usual look-alikes differ clearly.
TEST_F(FontAssetTest, GlyphsAreToldApart) {
  for (int bold = 0; bold <= 1; ++bold) {
    std::vector<std::pair<Pixels, int>> shapes;
    for (int code = kFirstFontCode; code <= kLastFontCode; ++code) {
      shapes.push_back({GlyphPixels(code, bold), code});
    }
    std::sort(shapes.begin(), shapes.end());
    for (std::size_t i = 1; i < shapes.size(); ++i) {
      EXPECT_NE(shapes[i - 1].first, shapes[i].first)
          << "codes " << shapes[i - 1].second << " and " << shapes[i].second << " look the same"
          << (bold ? " in bold" : "");
    }
  }
  const std::vector<std::string> lookAlikes = {"0O", "1l", "1I", "lI", "l|", "I|", "5S",
                                               "8B", "2Z", "6b", "9g", "uv", "vy", "ij"};
  for (const std::string& pair : lookAlikes) {
    for (int bold = 0; bold <= 1; ++bold) {
      const Pixels a = GlyphPixels(pair[0], bold);
      const Pixels b = GlyphPixels(pair[1], bold);
      Pixels difference;
      std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(),
                                    std::inserter(difference, difference.end()));
      EXPECT_GE(difference.size(), 2u) << pair << (bold ? " bold" : " plain");
    }
  }
}

namespace {

// How the game draws a text: at its position, centred in a field, and with a shadow offset.
struct PlacedText {
  std::string text;
  int bold = 0;
  int x = 0, y = 0;
  int field = 0;  // centred in a field this wide from x (DrawCentredText), 0 for plain DrawText
  int shadowX = 0, shadowY = 0;  // a second copy at this offset, when not both 0
  Box inside;                    // every pixel must lie in here
  std::string where;
};

std::vector<PlacedText> GameTexts() {
  std::vector<PlacedText> texts;
  // Main menu labels in their 100-pixel buttons (x 60 to 160, bevelled), shadow down-right.
  const std::vector<std::string> menu = {"PLAY GAME!", "ABOUT GAME", "HOW TO PLAY", "EXIT GAME"};
  for (int i = 1; i <= 4; ++i) {
    const int y = 13 * i + 105;
    texts.push_back({menu[static_cast<std::size_t>(i - 1)],
                     1,
                     60,
                     y + 3,
                     100,
                     1,
                     1,
                     {62, y + 1, 159, y + 13},
                     "menu button"});
  }
  // Label plates 100 wide (outline x to x + 100, rows y to y + 15), the shadow one row down;
  // the label keeps within the straight run of the top edge, x + 6 to x + 94.
  const std::vector<std::pair<std::string, std::pair<int, int>>> plates = {
      {"SELECT SCENARIO", {12, 25}},
      {"PICK CHARACTER", {12, 45}},
      {"SET COUNTER", {12, 65}},
      {"HOW TO PLAY?", {18, 10}}};
  for (const auto& [label, at] : plates) {
    const auto [x, y] = at;
    texts.push_back({label, 1, x, y + 4, 100, 0, 1, {x + 6, y + 2, x + 95, y + 14}, "plate"});
  }
  // The top-ten panel (x 215 to 315): heading, names, scores, the label under it.
  texts.push_back({"<< TOP TEN >>", 1, 225, 5, 0, -1, 1, {216, 0, 315, 15}, "panel heading"});
  for (int r = 1; r <= 10; ++r) {
    const int y = 13 * r + 8;
    texts.push_back({std::string("Name ") + static_cast<char>(64 + r),
                     0,
                     220,
                     y + 1,
                     0,
                     0,
                     0,
                     {220, y, 270, y + 13},
                     "top-ten name, left of the score"});
    texts.push_back({std::to_string(100 - 10 * r),
                     1,
                     270,
                     y + 4,
                     0,
                     1,
                     1,
                     {270, y, 312, y + 13},
                     "top-ten score"});
  }
  texts.push_back({"9990", 1, 270, 25, 0, 1, 1, {270, 21, 312, 34}, "a high top-ten score"});
  texts.push_back({"SCORE >>", 1, 219, 161, 0, 1, 1, {215, 153, 316, 169}, "score label"});
  texts.push_back({"YOU MADE IT!", 1, 218, 24, 90, 1, 1, {219, 22, 311, 33}, "new top-ten row"});
  // The live score: each digit bold in its own 7-pixel cell over a 7 by 16 background at y 169.
  for (char digit = '0'; digit <= '9'; ++digit) {
    for (const int y : {170, 176}) {
      texts.push_back(
          {std::string(1, digit), 1, 258, y, 0, 0, 0, {258, 169, 264, 185}, "score digit cell"});
    }
  }
  // The countdown in its tab: the number area is x 8 to 28, y 42 to 62.
  for (int n = -1; n <= 29; ++n) {
    texts.push_back({std::to_string(n), 1, 6, 47, 20, 1, 1, {8, 42, 29, 63}, "countdown tab"});
  }
  // Lose and win message box (x 42 to 196, y 136 to 169); the ">>>" sits at x 177.
  texts.push_back({"PRESS ENTER OR", 1, 50, 142, 0, 1, 1, {44, 138, 195, 168}, "message box"});
  texts.push_back({"ESC TO CONTINUE!", 1, 50, 152, 0, 1, 1, {44, 138, 177, 168}, "message box"});
  texts.push_back({">>>", 1, 177, 160, 0, 1, 1, {44, 138, 195, 168}, "message box"});
  texts.push_back(
      {"ENTER YOUR NAME!", 1, 50, 140, 0, 1, 1, {44, 138, 195, 152}, "above the field"});
  // The set-up screens, in the left area (x 0 to 211).
  texts.push_back({"Difficulty", 1, 20, 50, 0, 1, 1, {20, 50, 212, 65}, "scenario stage"});
  texts.push_back(
      {"Number of seconds before your", 0, 30, 138, 0, 0, 0, {30, 138, 201, 148}, "white panel"});
  texts.push_back(
      {"character move into the map", 0, 30, 150, 0, 0, 0, {30, 150, 201, 162}, "white panel"});
  for (int n = 5; n <= 30; ++n) {
    const std::string seconds = std::to_string(n) + " Seconds";
    texts.push_back({seconds, 1, 40, 107, 130, 1, 1, {30, 103, 191, 119}, "seconds box"});
    texts.push_back({seconds, 1, 117, 69, 0, 1, 1, {117, 69, 212, 85}, "beside SET COUNTER"});
  }
  texts.push_back({"Press ENTER to Start", 1, 53, 150, 0, 1, 1, {53, 150, 212, 172}, "ready"});
  // The information screens.
  texts.push_back({"NEXT PAGE >", 1, 126, 161, 0, 1, 1, {126, 161, 212, 172}, "help page 1"});
  texts.push_back({"GOT IT? >", 1, 138, 161, 0, 1, 1, {138, 161, 212, 172}, "help page 2"});
  struct Paragraph {
    int x, y;
    std::vector<std::string> lines;  // one under another, 11 pixels apart
  };
  const std::vector<Paragraph> page1 = {
      {44, 38, {"When the countdown ends, guide", "your character from the starting"}},
      {20,
       60,
       {"tile to the exit tile and gain points", "in your journey. Each tile you passes",
        "through will earn you 10 points"}}};
  for (const Paragraph& paragraph : page1) {
    int y = paragraph.y;
    for (const std::string& text : paragraph.lines) {
      texts.push_back(
          {text, 0, paragraph.x, y, 0, 0, 0, {paragraph.x, y, 211, y + 10}, "help page 1"});
      y += 11;
    }
  }
  for (const auto& [text, y] : std::vector<std::pair<std::string, int>>{
           {"ARROW KEYS", 35}, {"SPACE", 70}, {"ENTER", 105}, {"ESC", 130}}) {
    texts.push_back({text, 1, 25, y, 0, 0, 0, {25, y, 211, y + 10}, "help page 2 key"});
  }
  for (const auto& [text, y] :
       std::vector<std::pair<std::string, int>>{{"Move the tile cursor to navigate", 45},
                                                {"around the map.", 55},
                                                {"Shift the tile to fill in the", 80},
                                                {"empty space on the map", 90},
                                                {"Rotate the tile clock-wise", 115},
                                                {"Cancel the game (if you are that", 138},
                                                {"desperate enough!)", 150}}) {
    texts.push_back({text, 0, 35, y, 0, 0, 0, {35, y, 211, y + 10}, "help page 2"});
  }
  texts.push_back({"IDEA,GRAPHICS,PROGRAMMING", 1, 21, 40, 0, 0, 0, {21, 40, 211, 50}, "about"});
  texts.push_back({"EMAIL ME AT", 1, 21, 70, 0, 0, 0, {21, 70, 211, 80}, "about"});
  texts.push_back({"VISIT MY HOMEPAGE AT", 1, 21, 100, 0, 0, 0, {21, 100, 211, 110}, "about"});
  texts.push_back({kCreditLine, 0, 51, 53, 0, 0, 0, {51, 53, 211, 63}, "about"});
  texts.push_back({kEmailLine, 0, 51, 83, 0, 0, 0, {51, 83, 211, 93}, "about"});
  texts.push_back({kWebLine, 0, 51, 113, 0, 0, 0, {51, 113, 211, 123}, "about"});
  texts.push_back({kSecondWebLine, 0, 25, 123, 0, 0, 0, {25, 123, 177, 133}, "left of the tag"});
  return texts;
}

// Draws a placed text the way the game does and returns what it drew.
Pixels DrawPlaced(const VectorFont& font, const PlacedText& placed) {
  TestGame test;
  test.game.font = font;
  test.game.text.TextBold = static_cast<float>(placed.bold);
  const bool shadow = placed.shadowX != 0 || placed.shadowY != 0;
  for (int pass = shadow ? 0 : 1; pass <= 1; ++pass) {
    const int x = placed.x + (pass == 0 ? placed.shadowX : 0);
    const int y = placed.y + (pass == 0 ? placed.shadowY : 0);
    SetTextColour(test.game, pass == 0 ? 8 : 15);
    if (placed.field > 0) {
      DrawCentredText(test.game, x, y, placed.text, placed.field);
    } else {
      SetTextPosition(test.game, x, y);
      DrawText(test.game, placed.text);
    }
  }
  return LitPixels(test.game);
}

void ExpectFits(const VectorFont& font, const PlacedText& placed) {
  SCOPED_TRACE("\"" + placed.text + "\" (" + placed.where + ")");
  TestGame measure;
  measure.game.font = font;
  measure.game.text.TextBold = static_cast<float>(placed.bold);
  const float width = TextWidth(measure.game, placed.text);
  if (placed.field > 0) {
    EXPECT_LE(width, placed.field);
  } else {
    EXPECT_LE(placed.x + width, placed.inside.right) << "width " << width;
  }
  const Box drawn = Bounds(DrawPlaced(font, placed));
  EXPECT_GE(drawn.left, placed.inside.left) << Show(drawn);
  EXPECT_GE(drawn.top, placed.inside.top) << Show(drawn);
  EXPECT_LE(drawn.right, placed.inside.right) << Show(drawn);
  EXPECT_LE(drawn.bottom, placed.inside.bottom) << Show(drawn);
}

}  // namespace

TEST_F(FontAssetTest, EveryTextOfTheGameFitsWhereItIsDrawn) {
  for (const PlacedText& placed : GameTexts()) ExpectFits(Font(), placed);
}

// Texts that come from the tile-set list or the player: the scenario titles in their 80-pixel
// list frames (and beside the plate), a custom title of 8 of the widest characters, and names
// of 12 of the widest characters in the top-ten row and the name field.
TEST_F(FontAssetTest, ScenarioTitlesAndTypedNamesFit) {
  TextFile list = TextFileFromString("tileset.dat", ReadRepoFile("assets/tileset.dat"));
  for (int k = 1; k <= 8; ++k) {
    ReadField(list);
    const std::string title = ReadField(list);
    ReadField(list);
    const int column = k <= 4 ? 1 : 2;
    const int row = (k - 1) % 4 + 1;
    const int x = 80 * column - 40;
    const int y = 13 * row + 94;
    // Inside the cursor frame (rows y - 3 to y + 9), whose bottom line, drawn later, may cover
    // the shadow of a descender.
    ExpectFits(Font(), {title, 1, x, y, 0, 1, 1, {x, y - 2, x + 70, y + 10}, "scenario list"});
    ExpectFits(Font(), {title, 1, 117, 29, 0, 1, 1, {117, 29, 212, 45}, "beside the plate"});
  }
  int widest = kFirstFontCode;
  // The widest character a player can type: not "&", which the editor refuses, nor 127, which
  // no key gives.
  for (int code = kFirstFontCode; code < kLastFontCode; ++code) {
    if (code != '&' && Width(code) > Width(widest)) widest = code;
  }
  const std::string wide8(8, static_cast<char>(widest));
  const std::string wide12(12, static_cast<char>(widest));
  ExpectFits(Font(), {"[" + wide8 + "]", 1, 117, 29, 0, 1, 1, {117, 29, 212, 45}, "custom title"});
  // The fields: frame at (x, y), editor at (x + 2, y + 2), text one pixel further in; inside
  // the frame's outline from x + 1 to x + width - 2 and y + 1 to y + LineHeight + 3.
  const int lineHeight = static_cast<int>(Font().LineHeight);
  const int customField = static_cast<int>(Font().MaxGlyphWidth) * 8 + 9;
  ExpectFits(Font(), {wide8,
                      0,
                      124,
                      29,
                      0,
                      0,
                      0,
                      {122, 27, 121 + customField - 1, 26 + lineHeight + 4},
                      "custom-scenario field"});
  ExpectFits(Font(),
             {wide12, 0, 68, 155, 0, 0, 0, {66, 153, 174, 152 + lineHeight + 4}, "name field"});
  // The name editor clears MaxGlyphWidth x 12 + 5 pixels right of its x before it edits.
  EXPECT_LE(67 + static_cast<int>(Font().MaxGlyphWidth) * 12 + 5, 173);
  ExpectFits(Font(), {wide12, 0, 220, 22, 0, 0, 0, {220, 21, 312, 34}, "top-ten row"});
}
