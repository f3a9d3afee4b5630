// The Board's invariants, checked by the move tests and the soak test.
#pragma once

#include "game/game.h"

// One empty cell; EmptyX/Y and ExitX/Y name the cells holding 0 and 9 or 10; the border holds
// its code. Reports through GoogleTest assertions (a fatal failure on the first fault).
void ExpectBoardInvariants(const Game& game);
