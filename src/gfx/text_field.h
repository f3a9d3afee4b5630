// The framed one-line text field and its line editor.
#pragma once

#include <string>

#include "gfx/gfx.h"

void DrawFieldFrame(Gfx& gfx, float x, float y, float& width, float& count, float colour);
std::string TextField(Gfx& gfx, float x, float y, float& width, float& count, float colour);
std::string LineEditor(Gfx& gfx, float x, float y, float maxChars, float colour,
                       float background);
