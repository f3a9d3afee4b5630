// The track of the tile sets (see tile_track.h): every layer is a rule on a pixel's place
// relative to a piece's walking line, so that whatever a theme paints follows the line the
// character walks and meets each open side at its middle with the same width on every tile.
#include "tiles/tile_track.h"

#include <algorithm>
#include <cmath>

#include "platform/machine/rounding.h"
#include "tiles/tile_cell.h"
#include "tiles/tile_random.h"

namespace {

bool Within(double distance, double halfWidth) { return std::abs(distance) < halfWidth + 0.5; }

bool CrossFeature(const TrackPiece& piece, double x, double y, int count, double halfExtent) {
  for (int k = 0; k < count; ++k) {
    const double u = (k + 0.5) / count;
    if (std::abs(DistanceFromCrossLine(piece, x, y, u)) < halfExtent) return true;
  }
  return false;
}

void PaintTrackLayer(IndexedImage& cell, const TrackPiece& piece, const ThemeLine& layer,
                     std::uint32_t seed, int firstColumn) {
  const std::string& k = layer.keyword;
  if (k == "bridge") return;  // painted on its own, over a crossing
  // The layer's kind (the reader admits no other track keywords), told once rather than for
  // every pixel.
  enum class Rule { Band, Stripe, Ties, Dashes, Flanges, Gravel };
  const Rule rule = k == "band"      ? Rule::Band
                    : k == "stripe"  ? Rule::Stripe
                    : k == "ties"    ? Rule::Ties
                    : k == "dashes"  ? Rule::Dashes
                    : k == "flanges" ? Rule::Flanges
                                     : Rule::Gravel;
  const auto& n = layer.numbers;
  const bool straight = piece.kind != TrackPiece::Kind::Bend;
  for (int y = 0; y < kTileSize; ++y) {
    for (int x = firstColumn; x < kTileSize; ++x) {
      const TrackPlace place = PlaceOnPiece(piece, x, y);
      const double off = place.across;
      bool paint = false;
      switch (rule) {
        case Rule::Band:
          paint = Within(off, n[0]);
          break;
        case Rule::Stripe:
          paint = std::abs(off) >= n[0] - 0.5 && Within(off, n[1]);
          break;
        case Rule::Ties:
          paint = Within(off, n[2]) &&
                  CrossFeature(piece, x, y, RoundHalfEven(straight ? n[0] : n[1]), n[3] / 2);
          break;
        case Rule::Dashes:
          paint = Within(off, n[2]) &&
                  CrossFeature(piece, x, y, RoundHalfEven(straight ? n[0] : n[1]), n[3] + 0.5);
          break;
        case Rule::Flanges:
          paint = Within(off, n[0]) && (std::abs(DistanceFromCrossLine(piece, x, y, 0)) < n[1] ||
                                        std::abs(DistanceFromCrossLine(piece, x, y, 1)) < n[1]);
          break;
        case Rule::Gravel:
          paint = Within(off, n[1]) && Random01(seed, x, y, layer.salt) < n[0];
          break;
      }
      if (paint) cell.at(x, y) = layer.colours[0];
    }
  }
}

// The shadow that a crossing's upper (top-to-bottom) track casts on the lower one beside it.
void PaintBridge(IndexedImage& cell, const ThemeLine& layer, double lowerHalfWidth) {
  const double upper = layer.numbers[0];
  for (int y = 0; y < kTileSize; ++y) {
    for (int x = 0; x < kTileSize; ++x) {
      const double side = std::abs(x - kMiddle);
      if (Within(y - kMiddle, lowerHalfWidth) && side >= upper + 0.5 && side < upper + 1.5) {
        cell.at(x, y) = layer.colours[0];
      }
    }
  }
}

}  // namespace

double TrackHalfWidth(const TileTheme& theme) {
  double widest = 0;
  for (const ThemeLine& layer : theme.track) {
    if (layer.keyword == "band" || layer.keyword == "flanges") {
      widest = std::max(widest, layer.numbers[0]);
    } else if (layer.keyword == "stripe") {
      widest = std::max(widest, layer.numbers[1]);
    }
  }
  return widest;
}

void PaintTrack(IndexedImage& cell, const TileTheme& theme, const std::vector<TrackPiece>& pieces,
                int firstColumn) {
  if (theme.crossingOver) {
    for (const TrackPiece& piece : pieces) {
      for (const ThemeLine& layer : theme.track) {
        PaintTrackLayer(cell, piece, layer, theme.seed, firstColumn);
      }
    }
  } else {
    for (const ThemeLine& layer : theme.track) {
      for (const TrackPiece& piece : pieces) {
        PaintTrackLayer(cell, piece, layer, theme.seed, firstColumn);
      }
    }
  }
  if (pieces.size() < 2) return;
  for (const ThemeLine& layer : theme.track) {
    if (layer.keyword == "bridge") PaintBridge(cell, layer, TrackHalfWidth(theme));
  }
}

std::vector<TrackPiece> TrackPiecesOf(int code) {
  using Kind = TrackPiece::Kind;
  switch (code) {
    case 1:
      return {{Kind::Across, 0, 0}};
    case 2:
      return {{Kind::Down, 0, 0}};
    case 3:
    case 9:
    case 10:
      return {{Kind::Across, 0, 0}, {Kind::Down, 0, 0}};
    case 4:  // right and bottom
      return {{Kind::Bend, kTileSize, kTileSize}};
    case 5:  // left and bottom
      return {{Kind::Bend, 0, kTileSize}};
    case 6:  // right and top
      return {{Kind::Bend, kTileSize, 0}};
    case 7:  // left and top
      return {{Kind::Bend, 0, 0}};
    default:
      return {};
  }
}

TrackPlace PlaceOnPiece(const TrackPiece& piece, double x, double y) {
  TrackPlace place;
  switch (piece.kind) {
    case TrackPiece::Kind::Across:
      place.across = y - kMiddle;
      place.along = x;
      place.length = kTileSize;
      break;
    case TrackPiece::Kind::Down:
      place.across = x - kMiddle;
      place.along = y;
      place.length = kTileSize;
      break;
    case TrackPiece::Kind::Bend: {
      const double dx = std::abs(x - piece.cornerX);
      const double dy = std::abs(y - piece.cornerY);
      // Along the bend from its top or bottom side (angle 0) to its left or right side.
      place.across = std::sqrt(dx * dx + dy * dy) - kMiddle;
      place.along = kMiddle * std::atan2(dy, dx);
      place.length = kMiddle * kPi / 2;
      break;
    }
  }
  return place;
}

double DistanceFromCrossLine(const TrackPiece& piece, double x, double y, double u) {
  if (piece.kind != TrackPiece::Kind::Bend) {
    return PlaceOnPiece(piece, x, y).along - u * kTileSize;
  }
  const double dx = std::abs(x - piece.cornerX);
  const double dy = std::abs(y - piece.cornerY);
  const double angle = u * kPi / 2;
  return dy * std::cos(angle) - dx * std::sin(angle);
}
