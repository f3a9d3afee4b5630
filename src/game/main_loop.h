// Start-up, the main-menu loop, the play loop and the polling loop of one play.
#pragma once

#include "game/game.h"

// Runs the whole game from start-up; returns only by exception (ProgramExit, FatalError).
void RunGame(Game& game);
void StartUp(Game& game);
void StartPlay(Game& game);
// Polls until the play has a result: -1 lost, 1 won.
int PlayLoop(Game& game);
// One pass of the polling loop; returns the result (-1, 1) or 0 while the play runs.
int PlayLoopPass(Game& game);
