// The venetian-blind wipe that clears the left area before a front-end screen or a play.
#pragma once

#include "game/game.h"

// Repaints the left area (x 9 to 211) from row y to row 198 with the background bands, in five
// blind-like steps of two retraces each; overwrites ScratchBlock.
void BlindsWipe(Game& game, float y);
