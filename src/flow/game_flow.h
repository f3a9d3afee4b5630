// The program's flow: start-up, the main-menu loop and the round of plays.
#pragma once

#include "game/game.h"

// Runs the whole game from start-up; returns only by exception (ProgramExit, FatalError).
void RunGame(Game& game);
// Prepares the screen, the tables, the sprites and a first Board, up to the main menu.
void StartUp(Game& game);
