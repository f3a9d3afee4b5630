// The vector font and the text routines drawn with it.
#pragma once

#include <string>
#include <string_view>

#include "gfx/gfx.h"
#include "platform/files/text_file.h"

// Opens name + ".FNT", reads it and closes it; throws FatalError naming the file for a file
// that breaks the format, also one without its "[END]" line (a file cut short).
void LoadVectorFont(Gfx& gfx, const std::string& name);
// Reads a font already opened (the asset checker and the fuzzer use it directly).
void ReadVectorFont(Gfx& gfx, TextFile& file);
// Moves the text position, where the next text's top left goes.
void SetTextPosition(Gfx& gfx, double x, double y);
// Sets the colour of the text drawn next.
void SetTextColour(Gfx& gfx, double colour);
// Draws text at the text position in the text colour, bold when TextBold is 1, "&" underlining
// the next character, and moves the text position down a line; throws FatalError for a "&" at
// the end.
void DrawText(Gfx& gfx, std::string_view text);
// The width DrawText gives text, in pixels, with the current TextBold.
float TextWidth(const Gfx& gfx, std::string_view text);
// Draws text at y centred in the field from x that is width pixels wide.
void DrawCentredText(Gfx& gfx, double x, double y, std::string_view text, double width);
// Draws text at (x, y) in the text colour over a copy one pixel down and right in colour
// shadow; the text colour is kept.
void DrawShadowText(Gfx& gfx, double x, double y, std::string_view text, double shadow);
