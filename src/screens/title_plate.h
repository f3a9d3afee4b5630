// The blue label plate over the set-up's steps and the information screens.
#pragma once

#include <string>

#include "game/game.h"

// Draws a blue plate from (x, y), rows y to y + 15, with label centred on it in bold white over a
// black shadow; it reaches x + width, or with width 0 x + the label's text width + 22. Leaves
// TextBold at 1 and the text colour at 15.
void DrawTitlePlate(Game& game, float x, float y, const std::string& label, float width);
