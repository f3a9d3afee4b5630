// The objects of the tile sets: the blocker and the two decorative tiles, drawn about the cell's
// centre in one of a few styles.
#pragma once

#include <cstdint>

#include "image/indexed_image.h"
#include "tiles/tile_theme.h"

// Paints the object in its style over the cell, its size (roughly a radius) about the centre.
void PaintObject(IndexedImage& cell, const ThemeLine& object, std::uint32_t seed);
