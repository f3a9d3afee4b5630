// The BMP loader: 4- and 8-bit images, uncompressed or run-length encoded, with their palette.
#pragma once

#include <string>

#include "platform/byte_file.h"
#include "platform/screen_services.h"

// Draws the file with its top left at (x, y) and sets display colours 0 to b*b-1 from it. An
// image larger than the screen is drawn from (0, 0) and x and y are set to 0. A refused file
// prints one of the three messages and returns.
void ShowBitmap(ScreenServices& screen, const std::string& name, float& x, float& y);
void ShowBitmapFile(ScreenServices& screen, ByteFile& file, float& x, float& y);
