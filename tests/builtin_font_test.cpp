// The built-in 8x8 font: a distinct, spaced glyph for every printable code, drawn by PrintLine.
#include <gtest/gtest.h>

#include <bit>
#include <set>

#include "platform/machine/text_output.h"
#include "test_screen.h"

TEST(BuiltinFont, EveryPrintableCodeHasItsOwnGlyphWithABlankRightColumn) {
  std::set<std::array<std::uint8_t, 8>> seen;
  for (int code = 33; code <= 126; ++code) {
    SCOPED_TRACE("code " + std::to_string(code));
    const auto& glyph = BuiltinGlyph(static_cast<unsigned char>(code));
    int lit = 0;
    for (std::uint8_t row : glyph) {
      EXPECT_EQ(row & 1, 0) << "the rightmost column keeps letters apart";
      lit += std::popcount(row);
    }
    EXPECT_GE(lit, 4);
    EXPECT_TRUE(seen.insert(glyph).second) << "same glyph as an earlier code";
  }
  const std::array<std::uint8_t, 8> empty{};
  for (int code : {0, 10, 31, 32, 127, 128, 255}) {
    EXPECT_EQ(BuiltinGlyph(static_cast<unsigned char>(code)), empty) << "code " << code;
  }
}

TEST(BuiltinFont, PrintLineDrawsTheGlyphsInWhiteOnBlackCells) {
  TestGame t;
  PlotPixel(t.game, 9, 3, 4);  // inside the second cell: a printed blank clears it
  PrintLine(t.game, "T ");
  PrintLine(t.game, "|");
  const auto& tee = BuiltinGlyph('T');
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      const bool lit = (tee[static_cast<std::size_t>(row)] >> (7 - column)) & 1;
      EXPECT_EQ(PixelAt(t.game, column, row), lit ? 15 : 0) << column << "," << row;
    }
  }
  EXPECT_EQ(PixelAt(t.game, 9, 3), 0);
  // The second line starts in the first column of the next cell row.
  const auto& bar = BuiltinGlyph('|');
  EXPECT_EQ(PixelAt(t.game, 2, 8), (bar[0] & 0x20) ? 15 : 0);
  EXPECT_NE(bar[0] & 0x20, 0);
}
