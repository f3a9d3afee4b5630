// The character's walk over the Board and its score.
#pragma once

#include "game/game.h"

// Puts the character on cell (x, y), entered through side (l, r, u, d), at step 1 of the cell's
// curve and notes the cell it leads to; adds 10 points for any tile but the exit.
// -1 cannot go on, 1 exit reached, 0 the walk goes on.
int EnterCell(Game& game, int x, int y, char side);
// One step of the walk, once a clock tick: notes the time in StepClock, moves the character to
// the next point of its curve, into the next cell after the 30th; sets Outcome to -1 at the
// 24th point of a tile leading off the play area, or as EnterCell reports.
void StepCharacter(Game& game);
