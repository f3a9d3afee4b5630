// The readable font source (glyphs as pixel grids) and its translation into a vector font file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

inline constexpr int kFirstFontCode = 33;     // the font file describes "!" ...
inline constexpr int kLastFontCode = 127;     // ... up to code 127
inline constexpr int kLargestGlyphGrid = 40;  // widest glyph and tallest line the source may give

// One glyph as drawn in the source: rows top to bottom, '#' ink and '.' blank.
struct GlyphGrid {
  int code = 0;
  std::vector<std::string> rows;  // lineHeight rows, all of the glyph's width
  int sourceLine = 0;             // the line of its "glyph" header, for messages

  int Width() const { return rows.empty() ? 0 : static_cast<int>(rows.front().size()); }
  bool Ink(int x, int y) const {
    return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#';
  }
};

struct FontSource {
  std::string name;  // the font file's first line
  std::string note;  // its second line
  int lineHeight = 0;
  std::vector<GlyphGrid> glyphs;  // one per code, kFirstFontCode to kLastFontCode in order
};

// Reads the source format described at the top of assets-src/font/haetten.txt. A fault throws
// FatalError "SOURCENAME: line N: what is wrong" (or names the missing code at the end).
FontSource ParseFontSource(const std::string& source, const std::string& sourceName);

// The row of the glyph's start point: the topmost ink pixel of its leftmost column.
int GlyphStartRow(const GlyphGrid& glyph);

// Relative drawing commands that, run from the start point (already plotted), draw exactly the
// glyph's ink pixels: runs of ink as lines, joined through ink where possible and by pen-up
// moves elsewhere.
std::string GlyphStrokes(const GlyphGrid& glyph);

// The whole font file: name, note, line height, one glyph line per code (width + 64, start row
// + 1 + 64, strokes) and "[END]".
std::string GenerateFontFile(const std::string& source, const std::string& sourceName);
