// The win screen: the jumping character, the new top-ten entry, the name and the sparkles.
#pragma once

#include "game/game.h"

// After a won play: the striped cover and the win picture, the character jumping while the
// background colours cycle until ENTER or ESC; a score that enters the top ten takes the
// player's name into its row and is saved to KeptTopTen when there is one.
void ShowWinScreen(Game& game);
// Sparkles along a curve from the name field to the top-ten row pos (1 to 10); overwrites
// ScratchBlock.
void SparkleTrail(Game& game, float pos);
