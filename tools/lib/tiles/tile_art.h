// Drawing the scenario tile sets: the picture of every tile code, painted from a theme.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "image/indexed_image.h"
#include "tiles/tile_cell.h"
#include "tiles/tile_theme.h"

inline constexpr int kTileSetWidth = 150;
inline constexpr int kTileSetHeight = 120;
inline constexpr int kTileCodeCount = 13;  // codes 0 to 12 have images
inline constexpr int kStartMarkerX = 120;  // the porch that leads into the start tile
inline constexpr int kStartMarkerY = 90;
inline constexpr int kStartMarkerWidth = 20;
inline constexpr int kStartMarkerHeight = 30;

// The scenario tile sets in the order of the scenario list, by file stem.
const std::vector<std::string>& TileSetNames();

// The top-left pixel of a tile code's image (0 to 12) in a tile-set picture: a 30-pixel grid of
// five codes to a row.
std::pair<int, int> TileOrigin(int code);

// The whole 150 by 120 tile-set picture, every pixel drawn.
IndexedImage DrawTileSet(const TileTheme& theme);

// The picture file of a description: the theme drawn and encoded.
std::string MakeTileSetFile(const std::string& fileName, const std::string& description);
