// The one-letter drawing-command language of borders, glyphs and pictures.
#pragma once

#include <string_view>

#include "platform/screen_services.h"

// Runs a drawing-command string from the graphics cursor in the current colour. A string that
// breaks the syntax throws FatalError quoting the string; what was drawn before stays.
void DrawCommands(ScreenServices& screen, std::string_view commands);
