// The walking character's sprite: placing, drawing and erasing it over the tiles.
#pragma once

#include "game/game.h"

// Puts the sprite at the character's point of its curve in its cell (kept on the screen), draws
// it and waits for a retrace to start.
void PlaceCharacter(Game& game);
// Keeps what the sprite's place shows in CharacterBackground, then draws the chosen character
// there.
void DrawCharacter(Game& game);
// Waits for a retrace to start, then puts back what the sprite covered.
void EraseCharacter(Game& game);
// Character k (1 to 10) at (x, y) over whatever is there: its mask with AND, then its image
// with OR.
void PasteCharacter(Game& game, int k, float x, float y);
