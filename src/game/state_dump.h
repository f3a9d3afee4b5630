// The shared game state as "Name value" lines, for pathloom-headless and the tests.
#pragma once

#include <string>

#include "game/game.h"

// The state as pathloom-headless's state line writes it: Outcome to MenuChoice, the Board's six
// rows and the top ten's ten places, one "Name value" line each.
std::string DumpState(const Game& game);
