// The main menu and its gradient key.
#pragma once

#include "game/game.h"

void RunMainMenu(Game& game, float& choice, float& result);
void SetGradientPreset(Game& game, float entry, float& red1, float& green1, float& blue1,
                       float& red2, float& green2, float& blue2);
