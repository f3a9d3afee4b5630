// The walking character's sprite: placing, drawing and erasing it over the tiles.
#pragma once

#include "game/game.h"

void PlaceCharacter(Game& game);
void DrawCharacter(Game& game);
void EraseCharacter(Game& game);
// Character k (1 to 10) at (x, y) over whatever is there: its mask with AND, then its image
// with OR.
void PasteCharacter(Game& game, int k, float x, float y);
