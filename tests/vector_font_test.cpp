// The vector font: the rules of its file, and drawing, measuring, centring and shadowing text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gfx/vector_font.h"
#include "platform/machine/fatal_error.h"
#include "fatal_message.h"
#include "ordinary_user.h"
#include "temp_folder.h"
#include "test_screen.h"

namespace {

// A font file: two ignored lines, the line height, one glyph line per code from 33 up to the
// highest code given (codes not given get "@@": width 0, top 0, no commands), then "[END]".
std::string FontText(const std::map<char, std::string>& glyphs, const std::string& height = "8",
                     bool withEnd = true) {
  std::string text = "test font\nmade by the test\n" + height + "\n";
  const int last = glyphs.empty() ? 32 : glyphs.rbegin()->first;
  for (int code = 33; code <= last; ++code) {
    const auto it = glyphs.find(static_cast<char>(code));
    text += (it == glyphs.end() ? "@@" : it->second) + "\n";
  }
  if (withEnd) text += "[END]\n";
  return text;
}

void ReadFont(Gfx& gfx, const std::string& text, const std::string& name = "test.FNT") {
  TextFile file = TextFileFromString(name, text);
  ReadVectorFont(gfx, file);
}

std::size_t Index(char c) { return static_cast<std::size_t>(c - 32); }

// The drawing font: "I" a five-pixel stroke of width 3 from the top of the line, "K" the same
// stroke with width 4, "A" a six-pixel bar of width 6 one row lower, and the quote mark a glyph
// without commands that starts on the third row.
const std::map<char, std::string> kDrawingGlyphs = {
    {'"', "@C"}, {'A', "FBr5"}, {'I', "CAd4"}, {'K', "DAd4"}};

using Pixels = std::set<std::pair<int, int>>;

Pixels Lit(const ScreenServices& screen) {
  Pixels lit;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (PixelAt(screen, x, y) != 0) lit.emplace(x, y);
    }
  }
  return lit;
}

// The five-pixel stroke of "I" or "K" drawn at column x from row y.
void AddStroke(Pixels& pixels, int x, int y) {
  for (int row = y; row < y + 5; ++row) pixels.emplace(x, row);
}

struct DrawingGame : TestGame {
  DrawingGame() {
    ReadFont(game, FontText(kDrawingGlyphs));
    SetTextColour(game, 12);
  }
  Pixels Draw(std::string_view text, float bold, int x = 20, int y = 30) {
    game.text.TextBold = bold;
    SetTextPosition(game, x, y);
    DrawText(game, text);
    return Lit(game);
  }
};

}  // namespace

TEST(VectorFontFile, ReadsLineHeightWidthTopAndCommands) {
  TestGame t;
  ReadFont(t.game, "title\ncomment, with a comma\n9 pixels\nEBr4   \nCA\t\nLA\n[END]\n");
  const VectorFont& font = t.game.font;
  EXPECT_EQ(font.LineHeight, 9);
  EXPECT_EQ(font.LineGap, 2);
  EXPECT_EQ(font.GlyphWidth[Index(' ')], 5);
  EXPECT_EQ(font.GlyphWidth[Index('!')], 5);
  EXPECT_EQ(font.GlyphTop[Index('!')], 2);
  EXPECT_EQ(font.GlyphCommands[Index('!')], "r4");  // trailing blanks removed
  EXPECT_EQ(font.GlyphWidth[Index('"')], 3);
  EXPECT_EQ(font.GlyphTop[Index('"')], 1);
  EXPECT_EQ(font.GlyphCommands[Index('"')], "");
  EXPECT_EQ(font.GlyphWidth[Index('#')], 12);
  EXPECT_EQ(font.GlyphWidth[Index('$')], 0);  // no line describes it
  EXPECT_EQ(font.MaxGlyphWidth, 12);
}

TEST(VectorFontFile, LineHeightIsTheLeadingNumberOfLineThree) {
  const struct { const char* line; float height; } cases[] = {
      {"12", 12}, {"  7.5 rows", 7.5f}, {"none", 0}, {"", 0}, {"-3", -3}};
  for (const auto& c : cases) {
    TestGame t;
    ReadFont(t.game, FontText({{'!', "EA"}}, c.line));
    EXPECT_EQ(t.game.font.LineHeight, c.height) << c.line;
  }
}

TEST(VectorFontFile, EndMarkerStopsReading) {
  const struct { const char* glyphLines; float widths[4]; } cases[] = {
      {"EA\nFA\nGA\n[END]\nHA\n", {5, 6, 7, 0}},
      {"EA\nFA\n[END]   \nGA\n", {5, 6, 0, 0}},  // blanks after the marker still end it
      {"EA\nFA\n[END]", {5, 6, 0, 0}},          // no line end after the marker
      {"[END]\n", {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    TestGame t;
    ReadFont(t.game, std::string("a\nb\n8\n") + c.glyphLines);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(t.game.font.GlyphWidth[static_cast<std::size_t>(i + 1)], c.widths[i])
          << c.glyphLines << " glyph " << i;
    }
  }
}

// A font cut short anywhere after its line height (inside a glyph line, between two, after
// the last glyph or past code 127) is refused, naming the file and the missing end line.
TEST(VectorFontFile, FontWithoutItsEndLineIsRefused) {
  std::string full = "a\nb\n8\n";
  for (int code = 33; code <= 127; ++code) full += "EAr1\n";
  full += "past\n[END]\n";
  const std::size_t cuts[] = {7, 12, 100, full.size() - 12, full.size() - 6, full.size() - 2};
  for (const std::size_t cut : cuts) {
    TestGame t;
    const std::string message =
        FatalMessage([&] { ReadFont(t.game, full.substr(0, cut), "cut.FNT"); });
    EXPECT_EQ(message, "cut.FNT: no \"[END]\" line after the glyph lines: the file is cut short")
        << cut;
  }
}

TEST(VectorFontFile, MalformedGlyphLinesStopNamingFileAndLine) {
  const struct { const char* text; const char* line; } cases[] = {
      {"a\nb\n8\nEAr1\nE\n[END]\n", "line 5"},
      {"a\nb\n8\n\n[END]\n", "line 4"},
      {"a\nb\n8\nEAr1\nFA\nE\xC3\xA9r1\n[END]\n", "line 6"},
      {"a\nb\n8\n\x80\x41\n[END]\n", "line 4"},
  };
  for (const auto& c : cases) {
    TestGame t;
    const std::string message = FatalMessage([&] { ReadFont(t.game, c.text, "odd.FNT"); });
    EXPECT_NE(message.find("odd.FNT"), std::string::npos) << message;
    EXPECT_NE(message.find(c.line), std::string::npos) << message;
  }
}

TEST(VectorFontFile, FileEndingBeforeTheLineHeightStops) {
  TestGame t;
  const std::string message = FatalMessage([&] { ReadFont(t.game, "a\nb\n", "short.FNT"); });
  EXPECT_NE(message.find("short.FNT"), std::string::npos) << message;
  EXPECT_NE(message.find("past end"), std::string::npos) << message;
}

TEST(VectorFontFile, LinesPastCode127AreIgnored) {
  std::string text = "a\nb\n8\n";
  for (int code = 33; code <= 127; ++code) {
    text += static_cast<char>('A' + code % 20);
    text += "Ar1\n";
  }
  text += "x\n\n\xFF\nZZ\n[END]\n";  // lines that would be malformed if they were read
  TestGame t;
  ReadFont(t.game, text);
  EXPECT_EQ(t.game.font.GlyphWidth[95], 1 + 127 % 20);
  EXPECT_EQ(t.game.font.GlyphCommands[95], "r1");
}

TEST(VectorFontFile, ReloadingKeepsEntriesNoLineDescribes) {
  TestGame t;
  ReadFont(t.game, FontText({{'!', "EA"}, {'"', "IB"}, {'#', "BC"}}));
  EXPECT_EQ(t.game.font.MaxGlyphWidth, 9);
  ReadFont(t.game, FontText({{'!', "CAu1"}}));
  EXPECT_EQ(t.game.font.MaxGlyphWidth, 3);
  EXPECT_EQ(t.game.font.GlyphCommands[Index('!')], "u1");
  EXPECT_EQ(t.game.font.GlyphWidth[Index('"')], 9);
  EXPECT_EQ(t.game.font.GlyphTop[Index('#')], 3);
}

TEST(VectorFontFile, LoadOpensTheNameWithItsExtension) {
  TempFolder folder;
  folder.Write("MINE.FNT", FontText({{'!', "GA"}}, "11"));
  TestGame t;
  LoadVectorFont(t.game, "MINE");
  EXPECT_EQ(t.game.font.LineHeight, 11);
  EXPECT_EQ(t.game.font.GlyphWidth[Index('!')], 7);
  const std::string message = FatalMessage([&] { LoadVectorFont(t.game, "NOPE"); });
  EXPECT_EQ(message, "NOPE.FNT: file not found");
}

TEST(VectorFontFile, AFontThatCannotBeOpenedIsNamedWithTheSystemsReason) {
  TempFolder folder;
  folder.Write("LOCKED.FNT", FontText({{'!', "GA"}}));
  std::filesystem::permissions("LOCKED.FNT", std::filesystem::perms::none);
  TestGame t;
  // Refused as the system refuses a user who is not root, also when the tests run as root.
  OrdinaryUserPermissions ordinary;
  EXPECT_EQ(FatalMessage([&] { LoadVectorFont(t.game, "LOCKED"); }),
            "LOCKED.FNT: cannot open the file (Permission denied)");
}

TEST(DrawText, GlyphsStartAtTheirTopAndAdvanceByWidthBoldAndOne) {
  const struct {
    const char* text;
    float bold;
    std::vector<int> strokeColumns;
  } cases[] = {
      {"I", 0, {20}},
      {"I", 1, {20, 21}},
      {"II", 0, {20, 24}},
      {"II", 1, {20, 21, 25, 26}},
      {"I I", 0, {20, 31}},          // a space advances by 7
      {"I I", 1, {20, 21, 33, 34}},  // and by 8 when bold
      {"II", 0.5f, {20, 21, 24, 25}},  // the pen 4.5 goes to 4
      {"KI", 0.5f, {20, 21, 26, 27}},  // the pen 5.5 goes to 6
  };
  for (const auto& c : cases) {
    DrawingGame d;
    Pixels expected;
    for (int x : c.strokeColumns) AddStroke(expected, x, 30);
    EXPECT_EQ(d.Draw(c.text, c.bold), expected) << c.text << " bold " << c.bold;
    EXPECT_EQ(PixelAt(d.game, 20, 30), 12);
  }
}

TEST(DrawText, GlyphWithoutCommandsPlotsOnlyItsStartPixel) {
  DrawingGame plain;
  Pixels expected = {{20, 32}};
  AddStroke(expected, 21, 30);
  EXPECT_EQ(plain.Draw("\"I", 0), expected);

  DrawingGame bold;
  expected = {{20, 32}, {21, 32}};
  AddStroke(expected, 22, 30);
  AddStroke(expected, 23, 30);
  EXPECT_EQ(bold.Draw("\"I", 1), expected);
}

TEST(DrawText, AmpersandUnderlinesTheNextCharacterWithoutMovingIt) {
  const struct {
    const char* withMark;
    const char* without;
    float bold;
    int underlineLeft, underlineRight;
  } cases[] = {
      {"&I", "I", 0, 20, 22},
      {"&I", "I", 1, 20, 23},
      {"K&II", "KII", 0, 25, 27},
      {"I&A", "IA", 1, 25, 31},
      {"&\"I", "\"I", 0, 20, 19},  // width 0: the line runs one pixel to the left
  };
  for (const auto& c : cases) {
    DrawingGame marked;
    DrawingGame plain;
    Pixels expected = plain.Draw(c.without, c.bold);
    const int row = 30 - 1 + 8;
    for (int x = std::min(c.underlineLeft, c.underlineRight);
         x <= std::max(c.underlineLeft, c.underlineRight); ++x) {
      expected.emplace(x, row);
    }
    EXPECT_EQ(marked.Draw(c.withMark, c.bold), expected) << c.withMark << " bold " << c.bold;
    EXPECT_EQ(PixelAt(marked.game, c.underlineLeft, row), 12);
  }
}

TEST(DrawText, AmpersandAtTheEndStops) {
  DrawingGame d;
  EXPECT_THROW(d.Draw("AI&", 0), FatalError);
}

TEST(DrawText, CharactersWithoutTableEntriesAreLeftOut) {
  DrawingGame odd;
  DrawingGame plain;
  EXPECT_EQ(odd.Draw("I\x01\xE9I", 0), plain.Draw("II", 0));
  EXPECT_EQ(TextWidth(odd.game, "I\x01\xE9I"), TextWidth(plain.game, "II"));
  DrawingGame marked;
  EXPECT_THROW(marked.Draw("I&\x01", 0), FatalError);
}

TEST(DrawText, MovesDownOneLineAndKeepsTextX) {
  for (const char* text : {"", "IA"}) {
    DrawingGame d;
    d.Draw(text, 0, 40, 50);
    EXPECT_EQ(d.game.text.TextX, 40);
    EXPECT_EQ(d.game.text.TextY, 50 + 8 + 2);
  }
  DrawingGame empty;
  EXPECT_TRUE(empty.Draw("", 1).empty());
}

TEST(TextWidth, CountsGapsAndWidthsButNotAmpersands) {
  const struct { const char* text; float plain, bold; } cases[] = {
      {"", -1, -1},
      {"I", 3, 4},
      {"II", 7, 9},
      {"I I", 13, 16},  // the space counts 5, one less than it advances
      {"&I", 4, 5},     // the "&" adds one gap though it takes no room
      {"A\"", 7, 9},
  };
  for (const auto& c : cases) {
    DrawingGame d;
    EXPECT_EQ(TextWidth(d.game, c.text), c.plain) << c.text;
    d.game.text.TextBold = 1;
    EXPECT_EQ(TextWidth(d.game, c.text), c.bold) << c.text;
  }
}

TEST(DrawCentredText, ShiftsByHalfTheSpareRoomRoundedToEven) {
  // "I" measures 3.
  const struct { double field; int shift; } cases[] = {
      {20, 8},    // 8.5 goes to 8
      {10, 4},    // 3.5 goes to 4
      {0, -2},    // -1.5 goes to -2: the text starts left of the field
      {-2, -2},   // -2.5 goes to -2
      {2, 0},     // -0.5 goes to 0
  };
  for (const auto& c : cases) {
    DrawingGame d;
    DrawCentredText(d.game, 100, 60, "I", c.field);
    EXPECT_EQ(d.game.text.TextX, 100 + c.shift) << c.field;
    EXPECT_EQ(d.game.text.TextY, 70);
    Pixels expected;
    AddStroke(expected, 100 + c.shift, 60);
    EXPECT_EQ(Lit(d.game), expected) << c.field;
  }
}

TEST(DrawShadowText, DrawsTheShadowFirstAndKeepsTheTextColour) {
  for (float shadow : {3.0f, 12.0f, 0.0f}) {
    DrawingGame d;
    DrawShadowText(d.game, 50, 40, "I", shadow);
    EXPECT_EQ(d.game.text.TextColour, 12);
    EXPECT_EQ(d.game.text.TextX, 50);
    EXPECT_EQ(d.game.text.TextY, 40 + 10);
    for (int row = 40; row < 45; ++row) EXPECT_EQ(PixelAt(d.game, 50, row), 12);
    for (int row = 41; row < 46; ++row) EXPECT_EQ(PixelAt(d.game, 51, row), shadow);
    EXPECT_EQ(PixelAt(d.game, 50, 45), 0);
  }
}
