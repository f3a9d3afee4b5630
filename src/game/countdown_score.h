// The countdown in its tab and the bobbing, colour-cycling score.
#pragma once

#include "game/game.h"

// The tenth-second tick: notes the time in TenthClock and redraws the score; when the countdown
// has reached 0, slides its tab away and sets Countdown to -1, which starts the walk.
void TenthTick(Game& game);
// The one-second tick: notes the time in SecondClock, takes one from Countdown and draws the
// new number over the tab's background kept in ScratchBlock.
void CountdownTick(Game& game);
// Slides the countdown tab off the left edge in steps of a retrace; overwrites ScratchBlock.
void RetractCountdownTab(Game& game);
// Draws the score's digits beside "SCORE >>", each bobbing on its own wave and in the next
// colour of the cycle; moves ScoreColourPhase and the waves on.
void DrawScore(Game& game);
