// The lose screen with its loss animation and flashing letters, and the striped cover.
#pragma once

#include "game/game.h"

// After a lost play: the loss animation where the character stopped, the striped cover, the
// lose picture with its flashing letters, until ENTER or ESC.
void ShowLoseScreen(Game& game);
// Ten frames of the loss animation centred on (x, y), each over what was there, restored after
// each frame; overwrites ScratchBlock.
void PlayLossAnimation(Game& game, float x, float y);
// Covers the play area and its porch with every other row in colour (the lose and win screens'
// background).
void DrawStripePanels(Game& game, float colour);
