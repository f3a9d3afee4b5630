// Turning an indexed image into a vector picture file: one drawing-command field per row.
#pragma once

#include <string>

#include "image/indexed_image.h"

// The whole picture file: the "<DTXT>+" header, the size, then one field per pixel row whose
// colour runs are joined by moves. Pixels equal to transparent (when 0..255) are skipped with
// moves and keep what was on the screen. The image's top-left pixel always shows the screen's
// earlier colour, as every picture's does.
std::string EncodePicture(const IndexedImage& image, int transparent = -1);
