// One play: its start from the set-up's choices, and the polling loop until it is won or lost.
#pragma once

#include "game/game.h"

// Stores the choices, deals and draws a fresh play and lets the character onto the start tile.
void StartPlay(Game& game, const PlaySetup& setup);
// Polls until the play has a result: -1 lost, 1 won.
int PlayLoop(Game& game);
// One pass of the polling loop; returns the result (-1, 1) or 0 while the play runs.
int PlayLoopPass(Game& game);
