// The character's walk over the Board and its score.
#pragma once

#include "game/game.h"

// -1 cannot go on, 1 exit reached, 0 the walk goes on.
int EnterCell(Game& game, int x, int y, char side);
void StepCharacter(Game& game);
