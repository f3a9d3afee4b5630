// The graphics library's shared state: the screen services, the vector font and the text cursor.
#pragma once

#include <array>
#include <string>

#include "platform/machine/screen_services.h"

// The font has a glyph for each of the codes 32 to 127.
inline constexpr int kGlyphCount = 96;

// The glyph tables read from the font file.
struct VectorFont {
  std::array<std::string, kGlyphCount> GlyphCommands{};
  std::array<float, kGlyphCount> GlyphWidth{};
  std::array<float, kGlyphCount> GlyphTop{};
  float LineHeight = 0;
  float LineGap = 0;
  float MaxGlyphWidth = 0;
  std::string FileName;  // the file it was read from, named when a glyph fails to draw
};

// The shared text position, colour and bold switch every text routine uses.
struct TextCursor {
  float TextX = 0;
  float TextY = 0;
  float TextColour = 0;
  float TextBold = 0;
};

// Everything the graphics library draws with. The game's aggregate extends it, so every library
// routine can be called with the game itself: DrawText(game, "SCORE >>").
struct Gfx : ScreenServices {
  // The library's state over fresh screen services on backendToUse, with no font loaded yet.
  explicit Gfx(Backend& backendToUse) : ScreenServices(backendToUse) {}

  VectorFont font;
  TextCursor text;
  std::string EditText;  // the line editor's text, shared with its callers
};
