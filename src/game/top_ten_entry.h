// Where a score enters the top ten, and how it goes in.
#pragma once

#include <string>

#include "game/game.h"

// The top-ten row a score enters at (1 to 10), or 0 when it enters nowhere: the first row
// whose score is lower, so a score goes below every entry of the same score.
int TopTenEntryPosition(const TopTen& table, float score);
// Puts score into the table at pos (1 to 10), moving the rows below down one and dropping the
// old tenth; the row keeps its old name until the player's is known.
void InsertScore(TopTen& table, int pos, float score);
// Puts an entry into the table where its score enters; false when it enters nowhere.
bool InsertEntry(TopTen& table, float score, const std::string& name);
