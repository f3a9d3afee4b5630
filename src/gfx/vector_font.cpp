// The vector font: loading its glyph lines, and drawing, measuring, centring and shadowing text.
#include "gfx/vector_font.h"

#include <string>

#include "gfx/draw_commands.h"
#include "platform/machine/fatal_error.h"
#include "platform/machine/rounding.h"

namespace {

constexpr int kFirstGlyphCode = 33;
constexpr int kLastGlyphCode = 127;
constexpr int kFirstGlyphLine = 4;  // line 4 holds code 33
constexpr float kSpaceWidth = 5;
constexpr float kLineGap = 2;

void RemoveTrailingBlanks(std::string& line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
}

std::string ReadTrimmedLine(TextFile& file) {
  std::string line = ReadLine(file);
  RemoveTrailingBlanks(line);
  return line;
}

[[noreturn]] void BadGlyphLine(const TextFile& file, int lineNumber, const std::string& what) {
  throw FatalError(file.Name + ": line " + std::to_string(lineNumber) + ": " + what);
}

void StoreGlyphLine(VectorFont& font, const TextFile& file, int code, const std::string& line) {
  const int lineNumber = kFirstGlyphLine + code - kFirstGlyphCode;
  if (line.size() < 2) {
    BadGlyphLine(file, lineNumber, "a glyph line needs a width and a top character");
  }
  for (const char c : line) {
    if (static_cast<unsigned char>(c) >= 128) {
      BadGlyphLine(file, lineNumber, "a glyph line holds only ASCII characters");
    }
  }
  const auto k = static_cast<std::size_t>(code - 32);
  font.GlyphWidth[k] = static_cast<float>(line[0] - 64);
  font.GlyphTop[k] = static_cast<float>(line[1] - 64);
  font.GlyphCommands[k] = line.substr(2);
  if (font.GlyphWidth[k] > font.MaxGlyphWidth) font.MaxGlyphWidth = font.GlyphWidth[k];
}

// The text as drawn and measured: characters without a table entry (codes below 32 or above
// 127) are left out, so they neither draw nor take room.
std::string DrawableCharacters(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 32 && code <= kLastGlyphCode) kept += c;
  }
  return kept;
}

std::size_t GlyphIndex(char c) { return static_cast<std::size_t>(c - 32); }

// A glyph whose commands break the syntax fails when it is first drawn; the report names the
// font file and the glyph's line there, so that the broken line can be found.
void DrawGlyph(Gfx& gfx, std::size_t k) {
  try {
    DrawCommands(gfx, gfx.font.GlyphCommands[k]);
  } catch (const FatalError& error) {
    if (gfx.font.FileName.empty()) throw;
    const int lineNumber = kFirstGlyphLine + static_cast<int>(k) - 1;
    throw FatalError(gfx.font.FileName + ": line " + std::to_string(lineNumber) + ": glyph \"" +
                     static_cast<char>(k + 32) + "\": " + error.what());
  }
}

}  // namespace

void LoadVectorFont(Gfx& gfx, const std::string& name) {
  TextFile file = OpenTextFile(name + ".FNT");
  ReadVectorFont(gfx, file);
  CloseFile(file);
}

void ReadVectorFont(Gfx& gfx, TextFile& file) {
  VectorFont& font = gfx.font;
  font.MaxGlyphWidth = 0;
  font.GlyphWidth[0] = kSpaceWidth;
  font.LineGap = kLineGap;
  font.FileName = file.Name;
  ReadLine(file);
  ReadLine(file);
  font.LineHeight = LeadingNumber(ReadTrimmedLine(file));
  // Glyph lines in code order up to "[END]". Lines past code 127 have no entry and are
  // ignored. A file without "[END]" is one cut short: it is refused rather than drawn with
  // glyphs missing, and the line the cut falls in is never taken for a glyph.
  for (int code = kFirstGlyphCode; !AtEndOfFile(file); ++code) {
    const std::string line = ReadTrimmedLine(file);
    if (line == "[END]") return;
    if (code <= kLastGlyphCode && !AtEndOfFile(file)) StoreGlyphLine(font, file, code, line);
  }
  throw FatalError(file.Name + ": no \"[END]\" line after the glyph lines: the file is cut short");
}

void SetTextPosition(Gfx& gfx, double x, double y) {
  gfx.text.TextX = static_cast<float>(x);
  gfx.text.TextY = static_cast<float>(y);
}

void SetTextColour(Gfx& gfx, double colour) { gfx.text.TextColour = static_cast<float>(colour); }

void DrawText(Gfx& gfx, std::string_view text) {
  const VectorFont& font = gfx.font;
  TextCursor& cursor = gfx.text;
  const std::string s = DrawableCharacters(text);
  float pen = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    float advance = 0;
    if (s[i] == '&') {
      // Underlines the next character, which is then drawn where it would be without the "&".
      if (i + 1 == s.size()) {
        throw FatalError("DrawText: \"&\" at the end of \"" + s + "\"");
      }
      const float left = cursor.TextX + pen;
      const float row = cursor.TextY - 1 + font.LineHeight;
      const float length = font.GlyphWidth[GlyphIndex(s[i + 1])] - 1 + cursor.TextBold;
      DrawLine(gfx, left, row, left + length, row, cursor.TextColour, LineKind::Line);
      advance = -1;
    } else if (s[i] == ' ') {
      advance = 6 + cursor.TextBold;
    } else {
      const std::size_t k = GlyphIndex(s[i]);
      advance = font.GlyphWidth[k] + cursor.TextBold;
      const float top = cursor.TextY - 1 + font.GlyphTop[k];
      PlotPixel(gfx, cursor.TextX + pen, top, cursor.TextColour);
      DrawGlyph(gfx, k);
      if (cursor.TextBold > 0) {
        PlotPixel(gfx, cursor.TextX + pen + 1, top, cursor.TextColour);
        DrawGlyph(gfx, k);
      }
    }
    pen = static_cast<float>(RoundHalfEven(pen + advance + 1));
  }
  cursor.TextY += font.LineHeight + font.LineGap;
}

// One pixel between characters, plus each glyph's width; "&" still counts in the length term
// although DrawText gives it no room, and a space measures its table width, one less than the
// pen advance it gets when drawn.
float TextWidth(const Gfx& gfx, std::string_view text) {
  const std::string s = DrawableCharacters(text);
  float width = static_cast<float>(s.size()) - 1;
  for (const char c : s) {
    if (c != '&') width += gfx.font.GlyphWidth[GlyphIndex(c)] + gfx.text.TextBold;
  }
  return width;
}

void DrawCentredText(Gfx& gfx, double x, double y, std::string_view text, double width) {
  const int shift = RoundHalfEven((width - TextWidth(gfx, text)) / 2);
  SetTextPosition(gfx, x + shift, y);
  DrawText(gfx, text);
}

void DrawShadowText(Gfx& gfx, double x, double y, std::string_view text, double shadow) {
  const float colour = gfx.text.TextColour;
  SetTextColour(gfx, shadow);
  SetTextPosition(gfx, x + 1, y + 1);
  DrawText(gfx, text);
  SetTextColour(gfx, colour);
  SetTextPosition(gfx, x, y);
  DrawText(gfx, text);
}
