// The about, how-to-play and exit screens.
#pragma once

#include "game/game.h"

void ShowAbout(Game& game);
void ShowHowToPlay(Game& game);
[[noreturn]] void ShowExitScreen(Game& game);
