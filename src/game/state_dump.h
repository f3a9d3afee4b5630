// The shared game state as "Name value" lines, for pathloom-headless and the tests.
#pragma once

#include <string>

#include "game/game.h"

std::string DumpState(const Game& game);
