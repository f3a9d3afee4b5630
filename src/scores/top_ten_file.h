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

// The table as text: the heading, then for places 1 to 10 "PLACE SCORE NAME" (the name is the
// rest of the line), each line ending in a line feed.
std::string TopTenText(const TopTen& table);

// Reads such text back. Anything else throws FatalError saying what is wrong ("line 4: ..."):
// another heading, a place out of order, fewer or more than ten places, a score that is not a
// whole number of tens from 0 to kMaxSavedScore or is above the place before it, a name longer
// than kMaxSavedNameLength or with bytes outside 32 to 126, a missing last line feed.
TopTen ParseTopTenText(std::string_view text);
