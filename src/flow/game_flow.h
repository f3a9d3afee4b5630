// The program's flow: start-up, the main-menu loop and the round of plays.
#pragma once

#include "game/game.h"

// Runs the whole game from start-up; returns only by exception (ProgramExit, FatalError).
void RunGame(Game& game);
// Prepares the screen, the tables, the sprites and a first Board, up to the main menu.
void StartUp(Game& game);
// Start-up's loading: the screen, the font, the tables, the kept top ten, the pictures and
// sprites, none of which reads the clock or the random numbers.
void LoadAssets(Game& game);
// RunGame for a game whose LoadAssets is done (a replay worker loads them once, before any
// session's clock is known, on a back end whose clock is then set): the same run, as start-up
// seeds the random numbers from the clock right after the screen, and nothing loaded reads either.
void RunGameAfterLoading(Game& game);
