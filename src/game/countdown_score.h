// The countdown in its tab and the bobbing, colour-cycling score.
#pragma once

#include "game/game.h"

void TenthTick(Game& game);
void CountdownTick(Game& game);
void RetractCountdownTab(Game& game);
void DrawScore(Game& game);
