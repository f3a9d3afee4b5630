// Drawing the scenario tile sets: track geometry along the walking lines, and the themed artwork.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "indexed_image.h"

inline constexpr int kTileSize = 30;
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

// One stretch of track inside a cell. A straight runs along the cell's middle line 15, across
// (left to right) or down (top to bottom); a bend is a quarter circle of radius 15 about the cell
// corner between its two sides, so that it meets each side at that side's middle.
struct TrackPiece {
  enum class Kind { Across, Down, Bend };
  Kind kind = Kind::Across;
  int cornerX = 0;  // a bend's corner: 0 or 30 on each axis
  int cornerY = 0;
};

// The pieces of a tile code: one for straights and bends, two for the crossing and the exit, none
// for every code the character cannot walk through.
std::vector<TrackPiece> TrackPiecesOf(int code);

// Where a point of the cell lies with respect to a piece's walking line.
struct TrackPlace {
  double across = 0;   // signed distance from the line (for a bend: radius minus 15)
  double along = 0;    // distance along the line from the piece's start, measured on the line
  double length = 0;   // the line's whole length: 30 for a straight, a quarter circle for a bend
};
TrackPlace PlaceOnPiece(const TrackPiece& piece, double x, double y);

// The distance of a point from the cross line through the piece at fraction u (0 to 1) of its
// length: for a straight the difference along it, for a bend the distance from the radius
// through that point, so that cross features (sleepers, joints) stay straight.
double DistanceFromCrossLine(const TrackPiece& piece, double x, double y, double u);

// One line of a theme description: a keyword, an optional style word, numbers and colours.
struct ThemeLine {
  std::string keyword;
  std::string word;
  std::vector<double> numbers;
  std::vector<std::uint8_t> colours;
  int line = 0;   // where it stands in its file, for messages
  int salt = 0;   // varies its scattered details: the same whatever stands around it
};

// A scenario's look, read from its description: the ground under everything, the track layers
// painted along every piece, the exit marks, and the objects (empty cell, blocker, porch and the
// two decorative tiles).
struct TileTheme {
  std::string fileName;
  std::uint32_t seed = 1;
  bool crossingOver = false;  // the crossing drawn as one track over the other, not merged
  std::vector<ThemeLine> ground;
  std::vector<ThemeLine> track;
  std::vector<ThemeLine> exit;
  ThemeLine empty, blocker, porch, decor8, decor12;
};

// Reads a description; throws FatalError naming the file and line of anything it cannot use.
TileTheme ParseTileTheme(const std::string& fileName, const std::string& text);

// Every colour the theme paints its track with, the exit pad and the porch's arrow included:
// what the character walks on.
std::set<std::uint8_t> TrackColours(const TileTheme& theme);

// The whole 150 by 120 tile-set picture, every pixel drawn.
IndexedImage DrawTileSet(const TileTheme& theme);

// The picture file of a description: the theme drawn and encoded.
std::string MakeTileSetFile(const std::string& fileName, const std::string& description);
