// The Board, the play screen, the tile cursor and the player's two moves.
#pragma once

#include "game/game.h"

void NewBoard(Game& game);
void DrawPlayScreen(Game& game);
void DrawTile(Game& game, int x, int y);
void EraseCursor(Game& game);
void DrawCursor(Game& game);
void ShiftTile(Game& game);
void RotateTile(Game& game);
void SwapCells(Game& game, int ax, int ay, int bx, int by);
void SlideTile(Game& game, int x, int y, int dx, int dy);
void BlinkExit(Game& game);
