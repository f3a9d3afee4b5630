// The about, how-to-play and exit screens.
#pragma once

#include "game/game.h"

// The about screen over the left area, until a key.
void ShowAbout(Game& game);
// The two pages of how to play over the left area, each until a key.
void ShowHowToPlay(Game& game);
// Clears the screen, switches to the text screen, prints the farewell lines and ends the run with
// ProgramExit (status 0).
[[noreturn]] void ShowExitScreen(Game& game);
