// The Board, the play screen, the tile cursor and the player's two moves.
#pragma once

#include "game/game.h"

// Seeds the random generator from the clock and deals a fresh Board: random tiles and blockers,
// the start straight at (1, 1), the exit outside the top-left 3 by 3 block, the empty cell at
// (3, 3); resets the cursor, the character's cell and step, the outcome and the score.
void NewBoard(Game& game);
// Draws every tile in a spiral from the centre, the start marker, the countdown tab with its
// clock sign, and the frame round the play area.
void DrawPlayScreen(Game& game);
// Draws the tile image of the code in cell (x, y).
void DrawTile(Game& game, int x, int y);
// Wraps the cursor into the play area and puts back what it covered.
void EraseCursor(Game& game);
// Wraps the cursor into the play area, keeps what its cell shows in CursorBackground and draws
// the cursor over it.
void DrawCursor(Game& game);
// SPACE: slides the tile under the cursor into the empty neighbour, unless the character stands
// on it or no neighbour is empty; the cursor's cell becomes the empty one.
void ShiftTile(Game& game);
// ENTER: turns the tile under the cursor a quarter turn clockwise, unless the character stands
// on it or it is the empty cell, the exit or a blocker.
void RotateTile(Game& game);
// Swaps the codes of two cells and redraws both; the exit moves with its tile.
void SwapCells(Game& game, int ax, int ay, int bx, int by);
// Shows the tile of cell (x, y) sliding towards its neighbour (x + dx, y + dy) in four steps of
// a retrace each, leaving both cells drawn empty; the Board itself is not changed.
void SlideTile(Game& game, int x, int y, int dx, int dy);
// The exit's blink: notes the time in BlinkClock, flips the exit between its two codes and
// redraws it under the cursor.
void BlinkExit(Game& game);
