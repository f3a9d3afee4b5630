// The framed one-line text field and its line editor: append, erase, finish with ENTER or ESC.
#include "gfx/text_field.h"

#include "gfx/vector_font.h"
#include "platform/machine/rounding.h"

namespace {

// The sizing rule (see text_field.h).
void ApplySizingRule(const Gfx& gfx, float& width, float& count) {
  const float glyph = gfx.font.MaxGlyphWidth + gfx.text.TextBold;
  // With a MaxGlyphWidth of 9 and TextBold 0, a width of 109 gives (109 - 9) / 10 = 10 characters.
  if (count == -1) count = static_cast<float>(RoundHalfEven((width - 9) / (1 + glyph)));
  if (width == -1) width = glyph * count + 9;
}

float GlyphAdvance(const Gfx& gfx, unsigned char c) {
  const int index = c >= 32 && c <= 127 ? c - 32 : 0;
  // The 1 is the gap after the glyph, so widths 5 and 6 advance 6 + 7 = 13, which equals TextWidth
  // + 1 for the same two characters.
  return gfx.font.GlyphWidth[static_cast<std::size_t>(index)] + 1 + gfx.text.TextBold;
}

void DrawCaret(Gfx& gfx, float x, float y, float caret, float colour) {
  DrawLine(gfx, x + caret + 1, y, x + caret + 1, y + gfx.font.LineHeight, colour, LineKind::Line);
}

}  // namespace

void DrawFieldFrame(Gfx& gfx, float x, float y, float& width, float& count, float colour) {
  ApplySizingRule(gfx, width, count);
  const float bottom = y + gfx.font.LineHeight + 4;
  DrawLine(gfx, x, y, x + width - 1, bottom, colour, LineKind::FilledBox);
  DrawLine(gfx, x, y, x + width - 1, bottom, 15, LineKind::Box);
  // Drawn over the white box, so the order decides that the top and right edges end up grey.
  DrawLine(gfx, x, y, x + width - 1, y, 8, LineKind::Line);
  DrawLine(gfx, x + width - 1, y, x + width - 1, bottom, 8, LineKind::Line);
}

std::string TextField(Gfx& gfx, float x, float y, float& width, float& count, float colour) {
  ApplySizingRule(gfx, width, count);
  // Must be read before the fill below, which uses it and stays one pixel inside the frame.
  const int background = ReadPixel(gfx, x + 2, y + 2);
  DrawLine(gfx, x + 1, y + 1, x + width - 2, y + gfx.font.LineHeight + 3, background,
           LineKind::FilledBox);
  return LineEditor(gfx, x + 2, y + 2, count, colour, static_cast<float>(background));
}

std::string LineEditor(Gfx& gfx, float x, float y, float maxChars, float colour,
                       float background) {
  std::string text = gfx.EditText;
  // One more than the characters held: with maxChars 3, the third character raises it to 4 and
  // further typing is ignored.
  float slots = 1;
  float caret = 0;
  std::string key;
  DrawLine(gfx, x, y, x + (gfx.font.MaxGlyphWidth + gfx.text.TextBold) * maxChars + 5,
           y + gfx.font.LineHeight, background, LineKind::FilledBox);
  if (!text.empty()) {
    caret = TextWidth(gfx, text) + 1;
    slots = static_cast<float>(text.size()) + 1;
    SetTextColour(gfx, colour);
    SetTextPosition(gfx, x + 1, y + 1);
    DrawText(gfx, text);
  }
  DrawCaret(gfx, x, y, caret, colour);
  SetTextColour(gfx, colour);
  while (key != "\r" && key != "\x1b") {
    // Saved before each wait, so clearing the local text on ESC leaves EditText alone.
    gfx.EditText = text;
    key = WaitKey(gfx);
    // "&" underlines in the text drawing, so it can never be typed.
    if (key == "&") key = std::string(1, static_cast<char>(255));
    const auto code = static_cast<unsigned char>(key[0]);
    if (code >= 32 && code <= 127 && slots <= maxChars) {
      // The caret stands in the column where the next glyph starts, so it is erased before that
      // glyph is drawn.
      DrawCaret(gfx, x, y, caret, background);
      text += key;
      slots += 1;
      if (key != " ") {
        SetTextPosition(gfx, x + caret + 1, y + 1);
        DrawText(gfx, key);
      }
      caret += GlyphAdvance(gfx, code);
      DrawCaret(gfx, x, y, caret, colour);
    }
    // More than one slot means text is not empty, so back() and pop_back() are valid.
    if (code == 8 && slots > 1) {
      DrawCaret(gfx, x, y, caret, background);
      slots -= 1;
      const float w = GlyphAdvance(gfx, static_cast<unsigned char>(text.back()));
      caret -= w;
      // Blanks exactly the last character's columns: with w = 6 and caret going from 13 to 7, x +
      // 8 to x + 13.
      DrawLine(gfx, x + caret + 1, y, x + caret + w, y + gfx.font.LineHeight, background,
               LineKind::FilledBox);
      DrawCaret(gfx, x, y, caret, colour);
      text.pop_back();
    }
  }
  if (key == "\x1b") text.clear();
  // Tested before the trimming, so text of blanks alone returns an empty string, not the key.
  if (text.empty()) return key;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}
