// The font source: reading the pixel-grid format, its faults, and turning grids into strokes.
#include "font/font_source.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fatal_message.h"
#include "gfx/draw_commands.h"
#include "gfx/vector_font.h"
#include "lit_pixels.h"
#include "test_screen.h"

namespace {

GlyphGrid Grid(std::vector<std::string> rows) {
  GlyphGrid glyph;
  glyph.code = 'A';
  glyph.rows = std::move(rows);
  return glyph;
}

PixelSet InkOf(const GlyphGrid& glyph, int left, int top) {
  PixelSet ink;
  for (int y = 0; y < static_cast<int>(glyph.rows.size()); ++y) {
    for (int x = 0; x < glyph.Width(); ++x) {
      if (glyph.Ink(x, y)) ink.insert({left + x, top + y});
    }
  }
  return ink;
}

// A complete source whose glyph for code c is a vertical stroke of (c % 5) + 1 pixels in the
// leftmost column of a grid (c % 3) + 1 pixels wide, with one more pixel at the right end of
// the bottom row: every glyph differs from its neighbours in width and height.
std::string StrokeSource(int lineHeight = 6) {
  std::string source = "; a test font\nname Test font\nnote made by the test\n";
  source += "line-height " + std::to_string(lineHeight) + "\n";
  for (int code = kFirstFontCode; code <= kLastFontCode; ++code) {
    source += code == 127 ? std::string("glyph code 127\n")
                          : "glyph " + std::string(1, static_cast<char>(code)) + "\n";
    const int width = code % 3 + 1;
    const int height = code % 5 + 1;
    for (int y = 0; y < lineHeight; ++y) {
      std::string row(static_cast<std::size_t>(width), '.');
      if (y < height) row[0] = '#';
      if (y == lineHeight - 1) row.back() = '#';
      source += row + "\n";
    }
    source += "\n";
  }
  return source;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = text.find('\n', begin);
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

}  // namespace

// Every grid, however scattered, is drawn exactly by its strokes when they run from its start
// point: no ink pixel missed, no blank pixel touched, and no absolute move anywhere.
TEST(FontSourceTest, StrokesDrawExactlyTheGridFromItsStartPoint) {
  const std::vector<std::vector<std::string>> grids = {
      {"#"},
      {"####"},
      {"#", "#", "#"},
      {"#...", ".#..", "..#.", "...#"},
      {"...#", "..#.", ".#..", "#..."},
      {"#.#.#", ".....", "#.#.#"},                    // isolated pixels: pen-up moves in rows
      {"#....", ".....", "....#", ".....", "..#.."},  // pen-up moves that are not straight
      {"..#", "...", "#..", "...", "...", "...", "..#"},
      {".##.", "#..#", "#..#", ".##."},  // a ring joined by diagonals
      {"#.#.", ".#.#", "#.#.", ".#.#"},  // a chequerboard
      {"#...#", "##.##", "#.#.#", "#...#"},
      {"..#..", "..#..", "#####", "..#..", "..#.."},
      {"#######", "#.....#", "#.###.#", "#.#.#.#", "#.###.#", "#.....#", "#######"},
  };
  for (const auto& rows : grids) {
    const GlyphGrid glyph = Grid(rows);
    const std::string strokes = GlyphStrokes(glyph);
    SCOPED_TRACE(rows.front() + " ... -> \"" + strokes + "\"");
    EXPECT_EQ(strokes.find_first_not_of("udlrefghbm+-,0123456789"), std::string::npos);
    for (std::size_t i = strokes.find('m'); i != std::string::npos; i = strokes.find('m', i + 1)) {
      ASSERT_LT(i + 1, strokes.size());
      EXPECT_TRUE(strokes[i + 1] == '+' || strokes[i + 1] == '-') << "absolute move at " << i;
    }
    TestGame test;
    const int left = 50;
    const int top = 40;
    PlotPixel(test.game, left, top + GlyphStartRow(glyph), 15);
    DrawCommands(test.game, strokes);
    EXPECT_EQ(LitPixels(test.game), InkOf(glyph, left, top));
  }
}

TEST(FontSourceTest, StartRowIsTheTopmostInkOfTheLeftmostColumn) {
  EXPECT_EQ(GlyphStartRow(Grid({"#", "#"})), 0);
  EXPECT_EQ(GlyphStartRow(Grid({".#", ".#", "#.", "#."})), 2);
  EXPECT_EQ(GlyphStartRow(Grid({".#", ".#"})), -1);
}

// The font file has the name and note first, the line height, one line per code from 33 to 127
// holding the width and start row as letters (code minus 64) and then the strokes, and "[END]".
TEST(FontSourceTest, GeneratedFileFollowsTheFontFileLayout) {
  const std::string source = StrokeSource();
  const std::vector<std::string> lines = Lines(GenerateFontFile(source, "test.txt"));
  ASSERT_EQ(lines.size(), 3u + 95u + 1u);
  EXPECT_EQ(lines[0], "Test font");
  EXPECT_EQ(lines[1], "made by the test");
  EXPECT_EQ(lines[2], "6");
  EXPECT_EQ(lines.back(), "[END]");
  const FontSource font = ParseFontSource(source, "test.txt");
  ASSERT_EQ(font.glyphs.size(), 95u);
  for (int code = kFirstFontCode; code <= kLastFontCode; ++code) {
    const std::string& line = lines[static_cast<std::size_t>(code - kFirstFontCode + 3)];
    const GlyphGrid& glyph = font.glyphs[static_cast<std::size_t>(code - kFirstFontCode)];
    SCOPED_TRACE(code);
    ASSERT_EQ(glyph.code, code);
    ASSERT_GE(line.size(), 2u);
    EXPECT_EQ(line[0] - 64, code % 3 + 1);
    EXPECT_EQ(line[1] - 64, 1);  // every test glyph starts on the top row
    EXPECT_EQ(line.substr(2), GlyphStrokes(glyph));
  }
}

// The generated file loads, and every glyph draws its grid where the text routines put it.
TEST(FontSourceTest, GeneratedFileLoadsAndDrawsEachGrid) {
  const std::string source = StrokeSource(7);
  const FontSource font = ParseFontSource(source, "test.txt");
  TestGame test;
  TextFile file = TextFileFromString("test.FNT", GenerateFontFile(source, "test.txt"));
  ReadVectorFont(test.game, file);
  EXPECT_EQ(test.game.font.LineHeight, 7);
  EXPECT_EQ(test.game.font.MaxGlyphWidth, 3);
  for (const GlyphGrid& glyph : font.glyphs) {
    if (glyph.code == '&') continue;  // a control character for DrawText, never drawn
    SCOPED_TRACE(glyph.code);
    TestGame screen;
    screen.game.font = test.game.font;
    SetTextPosition(screen.game, 30, 20);
    SetTextColour(screen.game, 9);
    DrawText(screen.game, std::string(1, static_cast<char>(glyph.code)));
    EXPECT_EQ(LitPixels(screen.game), InkOf(glyph, 30, 20));
  }
}

TEST(FontSourceTest, CommentsBlankLinesAndLineEndsAreTolerated) {
  std::string source = StrokeSource();
  std::string crlf;
  for (const char c : source) crlf += c == '\n' ? std::string("  \r\n") : std::string(1, c);
  EXPECT_EQ(GenerateFontFile(crlf, "crlf.txt"), GenerateFontFile(source, "plain.txt"));
}

// Each fault names the source and the line it lies on (or the missing code at the end).
TEST(FontSourceTest, FaultsNameTheSourceLine) {
  const std::string good = StrokeSource();
  // Line numbers in StrokeSource: 1 comment, 2 name, 3 note, 4 line-height, 5 "glyph !",
  // 6-11 its rows, 12 blank, 13 "glyph \"", 14-19 its rows ...
  auto edited = [&](int number, const std::string* replacement) {
    std::vector<std::string> lines = Lines(good);
    const auto at = lines.begin() + number - 1;
    if (replacement) {
      *at = *replacement;
    } else {
      lines.erase(at);
    }
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
  };
  auto replaceLine = [&](int number, const std::string& text) { return edited(number, &text); };
  auto removeLine = [&](int number) { return edited(number, nullptr); };
  struct Case {
    std::string source;
    std::string message;
  };
  const std::vector<Case> cases = {
      {replaceLine(2, "title Test"), "src.txt: line 2: \"title\" is not"},
      {replaceLine(3, "name again"), "src.txt: line 3: the name is given twice"},
      {replaceLine(4, "line-height 0"), "src.txt: line 4: line-height needs a whole number"},
      {replaceLine(4, "line-height 41"), "src.txt: line 4: line-height needs a whole number"},
      {replaceLine(4, "line-height six"), "src.txt: line 4: line-height needs a whole number"},
      {replaceLine(4, "; no height"), "src.txt: line 5: the line height must come before"},
      {replaceLine(5, "glyph"), "src.txt: line 5: glyph needs one character"},
      {replaceLine(5, "glyph ab"), "src.txt: line 5: glyph needs one character"},
      {replaceLine(5, "glyph code 200"), "src.txt: line 5: glyph code needs a number from 33"},
      {replaceLine(5, "glyph \xC3"), "src.txt: line 5: code 195 is outside"},
      {replaceLine(13, "glyph !"), "src.txt: line 13: the glyph '!' was already given on line 5"},
      {replaceLine(7, "#x"), "src.txt: line 7: a glyph row holds only"},
      {replaceLine(7, "##"), "src.txt: line 7: this row is 2 pixels wide, the glyph's first row 1"},
      {replaceLine(6, "." + std::string(40, '#')), "src.txt: line 6: a glyph is at most 40"},
      {removeLine(11), "src.txt: line 5: the glyph '!' ends after 5 of its 6 rows"},
      {replaceLine(5, "; no glyph"), "src.txt: line 6: \"#\" is not"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        FatalMessage([&] { GenerateFontFile(c.source, "src.txt"); }).substr(0, c.message.size()),
        c.message);
  }
  // A source without a line height, a glyph left out, a glyph with a blank leftmost column.
  EXPECT_EQ(FatalMessage([] { GenerateFontFile("name x\n", "src.txt"); }),
            "src.txt: no line-height given");
  EXPECT_EQ(FatalMessage([] { GenerateFontFile("line-height 3\nglyph !\n#\n#\n#\n", "src.txt"); }),
            "src.txt: no glyph for '\"'");
  EXPECT_EQ(FatalMessage([] { GenerateFontFile("line-height 2\n\nglyph !\n.#\n.#\n", "src.txt"); }),
            "src.txt: line 3: the glyph '!' has no ink in its leftmost column, where it starts");
}
