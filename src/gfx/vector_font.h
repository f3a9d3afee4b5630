// The vector font and the text routines drawn with it.
#pragma once

#include <string>
#include <string_view>

#include "gfx/gfx.h"
#include "platform/files/text_file.h"

// Opens name + ".FNT", reads it and closes it.
void LoadVectorFont(Gfx& gfx, const std::string& name);
// Reads a font already opened (the asset checker and the fuzzer use it directly).
void ReadVectorFont(Gfx& gfx, TextFile& file);
void SetTextPosition(Gfx& gfx, double x, double y);
void SetTextColour(Gfx& gfx, double colour);
void DrawText(Gfx& gfx, std::string_view text);
float TextWidth(const Gfx& gfx, std::string_view text);
void DrawCentredText(Gfx& gfx, double x, double y, std::string_view text, double width);
void DrawShadowText(Gfx& gfx, double x, double y, std::string_view text, double shadow);
