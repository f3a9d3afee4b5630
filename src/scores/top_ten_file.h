// The saved top ten's text: a heading line, then one place a line as "PLACE SCORE NAME".
#pragma once

#include <string>
#include <string_view>

#include "game/game.h"

// The first line of the saved table.
inline constexpr std::string_view kTopTenHeading = "PATHLOOM top ten";
// The highest score the saved table takes.
inline constexpr int kMaxSavedScore = 99990;
// The longest name the saved table takes, the win screen's field's length.
inline constexpr std::size_t kMaxSavedNameLength = 12;
// Whether every byte of name is one a saved name may hold: 32 to 126.
bool HoldsOnlyNameBytes(std::string_view name);

// The table as text: the heading, then for places 1 to 10 "PLACE SCORE NAME" (the name is the
// rest of the line), each line ending in a line feed.
std::string TopTenText(const TopTen& table);

// Reads such text back, as an editor may have left it too: a UTF-8 byte-order mark before the
// heading, a carriage return before each line feed, blanks at the ends of lines (so a place
// with an empty name may read "PLACE SCORE"), blank lines after the tenth place, no line feed
// after it. Anything else throws FatalError saying what is wrong ("line 4: ..."): another
// heading, a place out of order, fewer or more than ten places, a score that is not a whole
// number of tens from 0 to kMaxSavedScore or is above the place before it, a name longer than
// kMaxSavedNameLength or with bytes outside 32 to 126, a line before the tenth place without
// its line feed (a file cut short).
TopTen ParseTopTenText(std::string_view text);
