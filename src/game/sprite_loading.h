// Cutting the sprites from the sprite sheet and the tiles from a scenario picture.
#pragma once

#include "game/game.h"

void LoadSprites(Game& game);
void LoadTileSet(Game& game);
// Opens and reads the picture of every scenario the list offers (entries 1 to 8), so that a
// missing or unreadable one stops the program at start-up, naming the file, and not when it is
// first chosen, perhaps after several games.
void CheckScenarioPictures(const Game& game);
