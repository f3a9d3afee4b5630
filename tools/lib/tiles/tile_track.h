// The track of the tile sets: its pieces along the walking lines, and the theme's track layers
// painted along them.
#pragma once

#include <vector>

#include "image/indexed_image.h"
#include "tiles/tile_theme.h"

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

// The widest band of the track: how far the track reaches off its line.
double TrackHalfWidth(const TileTheme& theme);

// Paints the theme's track layers along the pieces, from the given column rightwards, and the
// bridge's shadow over a crossing.
void PaintTrack(IndexedImage& cell, const TileTheme& theme, const std::vector<TrackPiece>& pieces,
                int firstColumn);
