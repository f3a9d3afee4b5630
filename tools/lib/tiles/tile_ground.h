// The ground of the tile sets: the theme's ground layers, painted in turn on a whole cell.
#pragma once

#include <cstdint>

#include "image/indexed_image.h"
#include "tiles/tile_theme.h"

// The ground of every cell but the empty one: the same in each, so it is painted once.
IndexedImage GroundCell(const TileTheme& theme);

// The colour the ground starts from (the reader makes sure a description begins with one).
std::uint8_t GroundBase(const TileTheme& theme);
