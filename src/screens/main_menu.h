// The main menu and its gradient key.
#pragma once

#include "game/game.h"

// The menu over the title until ENTER: choice carries in the item highlighted first (1 to 4)
// and out the one last highlighted (wrapped into 1 to 4); result receives the item taken.
// "C" redraws title and panel with the stored gradient and stores a new random one.
void RunMainMenu(Game& game, float& choice, float& result);
// Stores gradient preset entry (0 to 10) running from (red1, green1, blue1) to (red2, green2,
// blue2), levels 0 to 255; each of the six is written back divided by 4.05 and rounded.
void SetGradientPreset(Game& game, float entry, float& red1, float& green1, float& blue1,
                       float& red2, float& green2, float& blue2);
