// The game set-up: scenario, character, countdown and the ready screen.
#pragma once

#include <optional>

#include "game/game.h"

// The choices once ENTER is pressed on the ready screen; nothing when ESC leads back to the menu.
// Each choice is also stored in the game as it is made.
std::optional<PlaySetup> RunGameSetup(Game& game);
