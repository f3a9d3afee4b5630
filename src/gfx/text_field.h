// The framed one-line text field and its line editor.
#pragma once

#include <string>

#include "gfx/gfx.h"

// The sizing rule both field routines apply first, where -1 means "derive it": a count of -1
// becomes (width - 9) / (1 + MaxGlyphWidth + TextBold) rounded half to even, then a width of -1
// becomes (MaxGlyphWidth + TextBold) * count + 9; both are written back to the caller.

// Draws the bevelled frame of a field at (x, y), width by LineHeight + 5 pixels, filled with
// colour; width and count carry the sizes in and, after the sizing rule, out.
void DrawFieldFrame(Gfx& gfx, float x, float y, float& width, float& count, float colour);
// Clears the inside of a frame drawn with the same x, y, width and count (its background read
// from the screen) and edits in it in colour; returns what LineEditor returns. width and count
// as in DrawFieldFrame.
std::string TextField(Gfx& gfx, float x, float y, float& width, float& count, float colour);
// Lets the player type at most maxChars characters at (x, y), starting from EditText, erase
// from the end with BACKSPACE and finish with ENTER or ESC, drawing in colour on background.
// Returns the text with its trailing blanks removed; when the text is empty, the key that ended
// it ("\r", or "\x1b" for ESC whatever was typed). EditText keeps the text as it stood at the
// last key, also after ESC.
std::string LineEditor(Gfx& gfx, float x, float y, float maxChars, float colour,
                       float background);
