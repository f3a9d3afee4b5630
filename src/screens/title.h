// The title screen: the background bands and their colours, the title picture with the plain
// menu labels, and the top-ten panel on the right.
#pragma once

#include "game/game.h"

// Paints the background bands from x 0 to x width: 19 upper bands in colours 200 to 218 (rows 0
// to 171), a black line at row 172, 9 lower bands in colours 220 to 228 (rows 173 to 199).
void DrawBackground(Game& game, float width);
// Draws the bands, the title picture, its bar and the four plain menu labels over x 0 to width,
// and captures the plain menu area (60, 108) to (160, 173) into ScratchBlock.
void ShowTitle(Game& game, float width);
// Seeds the random generator from the clock, sets the band colours (from the chosen gradient
// preset, the lower ones from preset 0) and fills GradientCycle with them, draws the title over
// the whole width and the top-ten panel with its rows and the "SCORE >>" label, and captures
// ScoreDigitBackground.
void DrawTitleAndTopTen(Game& game);
// Redraws the panel's rows first to last (1 to 10) from the top ten; leaves TextBold at 1.
void DrawTopTenRows(Game& game, float first, float last);
