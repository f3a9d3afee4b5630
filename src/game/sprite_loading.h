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
// Opens and reads the picture of every scenario the list offers (entries 1 to 8), so that a
// missing or unreadable one stops the program at start-up, naming the file, and not when it is
// first chosen, perhaps after several games.
void CheckScenarioPictures(const Game& game);
