// The one-letter drawing-command language of borders, glyphs and pictures.
#pragma once

#include <string_view>

#include "platform/machine/screen_services.h"

// Runs a drawing-command string from the graphics cursor in the current colour. A string that
// breaks the syntax throws FatalError quoting the string; what was drawn before stays.
//
// While screen.DrawingBudget is not -1, every string, every command, every pixel a line may
// plot and every pixel of the clipping rectangle a fill may paint takes one unit from it; a
// string that would take it below 0 throws FatalError. The count depends only on the commands
// and the clipping rectangle, never on what the screen shows, so a picture costs the same
// wherever it is drawn.
void DrawCommands(ScreenServices& screen, std::string_view commands);
