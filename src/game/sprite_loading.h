// Cutting the sprites from the sprite sheet and the tiles from a scenario picture.
#pragma once

#include "game/game.h"

void LoadSprites(Game& game);
void LoadTileSet(Game& game);
