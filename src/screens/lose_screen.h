// The lose screen with its loss animation and flashing letters, and the striped cover.
#pragma once

#include "game/game.h"

void ShowLoseScreen(Game& game);
void PlayLossAnimation(Game& game, float x, float y);
void DrawStripePanels(Game& game, float colour);
