// The ground of the tile sets (see tile_ground.h): painted on a whole 30 by 30 cell in the cell's
// own coordinates, so that every cell's ground is the same and neighbouring cells join.
#include "tiles/tile_ground.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine/rounding.h"
#include "image/raster.h"
#include "tiles/tile_cell.h"
#include "tiles/tile_random.h"

namespace {

int Wrap(int v) { return ((v % kTileSize) + kTileSize) % kTileSize; }

// The whole cell in one colour.
void PaintFill(IndexedImage& cell, const ThemeLine& layer, std::uint32_t) {
  FillRect(cell, 0, 0, kTileSize, kTileSize, layer.colours[0]);
}

// Every chosen pixel paints a clump of clump by clump pixels from it to the right and down,
// wrapping round the cell: spread along the rows first, then down the columns, so that a large
// clump costs its width twice rather than its area for every pixel.
void PaintSpeckle(IndexedImage& cell, const ThemeLine& layer, std::uint32_t seed) {
  const int clump = RoundHalfEven(layer.numbers[1]);
  bool along[kTileSize][kTileSize] = {};  // [y][x]: a clump's row reaches the pixel
  for (int y = 0; y < kTileSize; ++y) {
    for (int x = 0; x < kTileSize; ++x) {
      if (Random01(seed, x, y, layer.salt) >= layer.numbers[0]) continue;
      for (int dx = 0; dx < clump; ++dx) along[y][Wrap(x + dx)] = true;
    }
  }
  for (int y = 0; y < kTileSize; ++y) {
    for (int x = 0; x < kTileSize; ++x) {
      if (!along[y][x]) continue;
      for (int dy = 0; dy < clump; ++dy) cell.at(x, Wrap(y + dy)) = layer.colours[0];
    }
  }
}

// Courses of bricks, every other course shifted by half a brick, some bricks in the second colour.
void PaintBricks(IndexedImage& cell, const ThemeLine& layer, std::uint32_t seed) {
  const auto& c = layer.colours;
  const int width = RoundHalfEven(layer.numbers[0]);
  const int height = RoundHalfEven(layer.numbers[1]);
  for (int y = 0; y < kTileSize; ++y) {
    const int course = y / height;
    const int shift = (course % 2) * (width / 2);
    for (int x = 0; x < kTileSize; ++x) {
      const int column = Wrap(x + shift);
      const bool mortar = y % height == height - 1 || column % width == width - 1;
      const int brick = column / width;
      const bool second = Random01(seed, brick, course, layer.salt) < 0.35;
      cell.at(x, y) = mortar ? c[0] : (second ? c[2] : c[1]);
    }
  }
}

// Square plates with a dark and a light seam and a rivet near each corner.
void PaintPlates(IndexedImage& cell, const ThemeLine& layer, std::uint32_t) {
  const auto& c = layer.colours;
  const int size = RoundHalfEven(layer.numbers[0]);
  for (int y = 0; y < kTileSize; ++y) {
    for (int x = 0; x < kTileSize; ++x) {
      const int px = x % size;
      const int py = y % size;
      if (px == size - 1 || py == size - 1) {
        cell.at(x, y) = c[0];
      } else if (px == 0 || py == 0) {
        cell.at(x, y) = c[1];
      } else if ((px == 2 || px == size - 3) && (py == 2 || py == size - 3)) {
        cell.at(x, y) = c[2];
      }
    }
  }
}

// Rows of waves, one wave length to the cell.
void PaintRipples(IndexedImage& cell, const ThemeLine& layer, std::uint32_t) {
  const int spacing = RoundHalfEven(layer.numbers[0]);
  for (int row = 0; row < kTileSize / spacing; ++row) {
    for (int x = 0; x < kTileSize; ++x) {
      const double wave = layer.numbers[1] * std::sin(2 * kPi * x / kTileSize + row * 2.1);
      cell.at(x, Wrap(row * spacing + RoundHalfEven(wave))) = layer.colours[0];
    }
  }
}

// A grid of single dots.
void PaintDots(IndexedImage& cell, const ThemeLine& layer, std::uint32_t) {
  const int spacing = RoundHalfEven(layer.numbers[0]);
  for (int y = spacing / 2; y < kTileSize; y += spacing) {
    for (int x = spacing / 2; x < kTileSize; x += spacing) cell.at(x, y) = layer.colours[0];
  }
}

// Plates of a cracked crust: each pixel belongs to the nearest of a few scattered centres,
// counted across the cell's edges so that the pattern repeats every cell; where the nearest two
// centres are almost equally near lies a seam. Layers with the same number of plates share their
// centres, so that narrower seams can be painted inside wider ones.
void PaintCrust(IndexedImage& cell, const ThemeLine& layer, std::uint32_t seed) {
  const int count = RoundHalfEven(layer.numbers[1]);
  std::vector<std::pair<double, double>> centres;
  for (int i = 0; i < count; ++i) {
    centres.emplace_back(kTileSize * Random01(seed, i, 41, count),
                         kTileSize * Random01(seed, i, 42, count));
  }
  for (int y = 0; y < kTileSize; ++y) {
    for (int x = 0; x < kTileSize; ++x) {
      double nearest = 1e9;
      double second = 1e9;
      for (const auto& [cx, cy] : centres) {
        for (int oy = -1; oy <= 1; ++oy) {
          for (int ox = -1; ox <= 1; ++ox) {
            const double dx = x - (cx + ox * kTileSize);
            const double dy = y - (cy + oy * kTileSize);
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d < nearest) {
              second = nearest;
              nearest = d;
            } else if (d < second) {
              second = d;
            }
          }
        }
      }
      if (second - nearest < layer.numbers[0]) cell.at(x, y) = layer.colours[0];
    }
  }
}

// Cracks of three scattered straight parts each.
void PaintCracks(IndexedImage& cell, const ThemeLine& layer, std::uint32_t seed) {
  const int count = RoundHalfEven(layer.numbers[0]);
  for (int i = 0; i < count; ++i) {
    int x = RoundHalfEven(3 + 24 * Random01(seed, i, 1, layer.salt));
    int y = RoundHalfEven(3 + 24 * Random01(seed, i, 2, layer.salt));
    for (int part = 0; part < 3; ++part) {
      const double heading = 2 * kPi * Random01(seed, i, 10 + part, layer.salt);
      const int tx = x + RoundHalfEven(layer.numbers[1] * std::cos(heading));
      const int ty = y + RoundHalfEven(layer.numbers[1] * std::sin(heading));
      DrawSegment(cell, x, y, tx, ty, layer.colours[0]);
      x = tx;
      y = ty;
    }
  }
}

// The cell's right and bottom edge line.
void PaintSeam(IndexedImage& cell, const ThemeLine& layer, std::uint32_t) {
  for (int i = 0; i < kTileSize; ++i) {
    cell.at(kTileSize - 1, i) = layer.colours[0];
    cell.at(i, kTileSize - 1) = layer.colours[0];
  }
}

// Each ground keyword the description reader admits, and how it paints.
struct GroundPainter {
  const char* keyword;
  void (*paint)(IndexedImage& cell, const ThemeLine& layer, std::uint32_t seed);
};
constexpr GroundPainter kGroundPainters[] = {
    {"ground", PaintFill},     {"speckle", PaintSpeckle}, {"bricks", PaintBricks},
    {"plates", PaintPlates},   {"ripples", PaintRipples}, {"dots", PaintDots},
    {"crust", PaintCrust},     {"cracks", PaintCracks},   {"seam", PaintSeam},
};

void PaintGroundLayer(IndexedImage& cell, const ThemeLine& layer, std::uint32_t seed) {
  for (const GroundPainter& painter : kGroundPainters) {
    if (layer.keyword == painter.keyword) painter.paint(cell, layer, seed);
  }
}

}  // namespace

IndexedImage GroundCell(const TileTheme& theme) {
  IndexedImage cell(kTileSize, kTileSize);
  for (const ThemeLine& layer : theme.ground) PaintGroundLayer(cell, layer, theme.seed);
  return cell;
}

std::uint8_t GroundBase(const TileTheme& theme) { return theme.ground.front().colours[0]; }
