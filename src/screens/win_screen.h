// The win screen: the jumping character, the new top-ten entry, the name and the sparkles.
#pragma once

#include "game/game.h"

void ShowWinScreen(Game& game);
void SparkleTrail(Game& game, float pos);
// The top-ten row a score enters at (1 to 10), or 0 when it enters nowhere.
int TopTenEntryPosition(const TopTen& table, float score);
