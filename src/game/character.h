// The walking character's sprite: placing, drawing and erasing it over the tiles.
#pragma once

#include "game/game.h"

void PlaceCharacter(Game& game);
void DrawCharacter(Game& game);
void EraseCharacter(Game& game);
