// The top-ten panel at the right of the screen and the background colours.
#pragma once

#include "game/game.h"

void DrawTitleAndTopTen(Game& game);
void DrawTopTenRows(Game& game, float first, float last);
