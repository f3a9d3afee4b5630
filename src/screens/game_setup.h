// The game set-up: scenario, character, countdown and the ready screen.
#pragma once

#include "game/game.h"

// result 1: start a play (ENTER on the ready screen); 0: back to the menu (ESC).
void RunGameSetup(Game& game, float& result);
