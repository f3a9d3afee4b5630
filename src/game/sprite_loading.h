// Cutting the sprites from the sprite sheet and the tiles from a scenario picture.
#pragma once

#include "game/game.h"

// Draws pic/pic.bmp and cuts the characters, the cursor, the loss frames and the difficulty icon
// from it, then the tiles of scenario 4 (ChosenScenario is set to 4).
void LoadSprites(Game& game);
// Draws the picture of ChosenScenario (the checked custom picture for a custom scenario) and
// cuts its tile images and the start marker from it; throws FatalError for a scenario not in
// the list.
void LoadTileSet(Game& game);
