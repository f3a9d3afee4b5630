// The objects of the tile sets (see tile_objects.h), each drawn about the cell's centre with a
// size (roughly a radius).
#include "tiles/tile_objects.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/machine/rounding.h"
#include "image/raster.h"
#include "tiles/tile_cell.h"
#include "tiles/tile_random.h"

namespace {

// A rounded lump with its light from the upper left: a stone, a bush, a heap.
void PaintLump(IndexedImage& cell, double cx, double cy, double r, const ThemeLine& object,
               std::uint32_t seed, int salt) {
  const auto& c = object.colours;
  // Painted one pixel wider than the lump; the loop below repaints only what lies within r, so a
  // dark rim is left.
  FillDisc(cell, cx, cy, r + 1, c[0]);
  for (int y = 0; y < kTileSize; ++y) {
    for (int x = 0; x < kTileSize; ++x) {
      const double dx = x - cx;
      const double dy = y - cy;
      if (dx * dx + dy * dy > r * r) continue;
      // Runs from -1 at the upper left edge to 1 at the lower right, so it grows away from the
      // light and values above 0.45 are the shaded side.
      const double toLight = (dx + dy) / (r * std::sqrt(2.0));
      const double hx = dx + 0.38 * r;
      const double hy = dy + 0.38 * r;
      std::uint8_t colour = c[1];
      if (toLight > 0.45) colour = c[0];
      // The highlight is a spot of about 0.28 r, centred 0.38 r left of and above the middle. The
      // tests run in rising priority: a speck from the next one can still replace the highlight.
      if (hx * hx + hy * hy < 0.08 * r * r) colour = c[2];
      // The fourth colour is optional for a blob, so the size is checked before it is read.
      if (c.size() > 3 && toLight < 0.45 && Random01(seed, x, y, salt) < 0.14) colour = c[3];
      cell.at(x, y) = colour;
    }
  }
}

// Three overlapping lumps, each covering part of those before it. The separate salts give each
// lump its own pattern of specks. With r = 10 the largest is centred at (13, 15.5) with radius
// 7.2.
void PaintBlob(IndexedImage& cell, double r, const ThemeLine& object, std::uint32_t seed) {
  PaintLump(cell, kMiddle + 0.35 * r, kMiddle - 0.4 * r, 0.5 * r, object, seed, object.salt + 1);
  PaintLump(cell, kMiddle - 0.2 * r, kMiddle + 0.05 * r, 0.72 * r, object, seed, object.salt + 2);
  PaintLump(cell, kMiddle + 0.5 * r, kMiddle + 0.45 * r, 0.45 * r, object, seed, object.salt + 3);
}

// For r = 10 the crate covers pixels 5 to 24 both ways, with plank lines at y = 8, 12, 16 and 20.
// The frames come last because the plank lines run the full width and would otherwise cut through
// them.
void PaintCrate(IndexedImage& cell, double r, const ThemeLine& object) {
  const auto& c = object.colours;  // dark, wood, light
  const int half = RoundHalfEven(r);
  const int left = kMiddle - half;
  const int size = 2 * half;
  FillRect(cell, left, left, size, size, c[1]);
  for (int y = left + 3; y < left + size - 2; y += 4) {
    DrawSegment(cell, left, y, left + size - 1, y, c[0]);
  }
  // Two diagonals one pixel apart make a brace two pixels thick.
  for (int t = 0; t < 2; ++t) {
    DrawSegment(cell, left + 2 + t, left + 2, left + size - 3, left + size - 3 - t, c[2]);
  }
  FrameRect(cell, left + 1, left + 1, size - 2, size - 2, c[2]);
  FrameRect(cell, left, left, size, size, c[0]);
}

void PaintChip(IndexedImage& cell, double r, const ThemeLine& object) {
  const auto& c = object.colours;  // body, top, pins, mark
  const int half = RoundHalfEven(r);
  const int tall = RoundHalfEven(0.75 * r);
  const int left = kMiddle - half;
  const int top = kMiddle - tall;
  // The pins are drawn as full-height strips before the body, which then hides all but the three
  // pixels that stick out above and below.
  for (int x = left + 2; x < left + 2 * half - 1; x += 3) {
    FillRect(cell, x, top - 3, 1, 2 * tall + 6, c[2]);
  }
  FillRect(cell, left, top, 2 * half, 2 * tall, c[0]);
  FillRect(cell, left + 1, top + 1, 2 * half - 2, 2 * tall - 2, c[1]);
  FillRing(cell, left, kMiddle - 0.5, 0, 2.5, c[0], -90, 90);
  FillDisc(cell, left + 4, top + 2 * tall - 4, 1.2, c[3]);
}

void PaintDoor(IndexedImage& cell, double r, const ThemeLine& object) {
  const auto& c = object.colours;  // frame, stripe, second stripe, dark
  const int half = RoundHalfEven(r);
  const int left = kMiddle - half;
  const int size = 2 * half;
  for (int y = left; y < left + size; ++y) {
    for (int x = left; x < left + size; ++x) {
      // The sum x + y is constant along a diagonal, so dividing by 3 gives slanting stripes three
      // pixels wide: sums 30 to 32 take c[2], 33 to 35 take c[1].
      SetPixel(cell, x, y, ((x + y) / 3) % 2 ? c[1] : c[2]);
    }
  }
  FrameRect(cell, left + 1, left + 1, size - 2, size - 2, c[0]);
  FrameRect(cell, left + 2, left + 2, size - 4, size - 4, c[0]);
  FrameRect(cell, left, left, size, size, c[3]);
  // Drawn after the frames so that the dark split also cuts the inner one, while the two outer
  // rings stay whole.
  DrawSegment(cell, kMiddle, left + 2, kMiddle, left + size - 3, c[3]);
}

void PaintCrystal(IndexedImage& cell, double r, const ThemeLine& object) {
  const auto& c = object.colours;  // dark, face, bright face
  struct Spike {
    double baseX, height, halfWidth, lean;
  };
  // All measures are shares of r, and lean shifts only the tip. The order is back to front: the
  // tall middle spike covers the outer two, and the two short ones stand before it.
  const Spike spikes[] = {{-0.55, 0.9, 0.3, -0.25}, {0.5, 0.95, 0.3, 0.25},
                          {0.0, 1.45, 0.38, 0.0},   {-0.2, 0.7, 0.28, -0.1},
                          {0.3, 0.6, 0.26, 0.12}};
  const double baseY = kMiddle + 0.75 * r;
  FillRing(cell, kMiddle, baseY, 0, 0.8 * r, c[0], 180, 360);
  for (const Spike& s : spikes) {
    const double bx = kMiddle + s.baseX * r;
    const double ax = bx + s.lean * r;
    const double ay = baseY - s.height * r;
    const double w = s.halfWidth * r;
    // A slightly larger dark triangle goes first and remains as the outline around the bright left
    // and duller right halves.
    FillPolygon(cell, {{bx - w - 1, baseY + 1}, {ax, ay - 1.5}, {bx + w + 1, baseY + 1}}, c[0]);
    FillPolygon(cell, {{bx - w, baseY}, {ax, ay}, {bx, baseY}}, c[2]);
    FillPolygon(cell, {{bx, baseY}, {ax, ay}, {bx + w, baseY}}, c[1]);
  }
}

void PaintCactus(IndexedImage& cell, double r, const ThemeLine& object) {
  const auto& c = object.colours;  // dark, body, light
  // Paints an upright stem with a round top: dark and one pixel wider first, then the body, then a
  // light line left of its middle.
  auto column = [&](double x, double top, double bottom, double half) {
    FillRect(cell, RoundHalfEven(x - half - 1), RoundHalfEven(top), RoundHalfEven(2 * half + 2),
             RoundHalfEven(bottom - top), c[0]);
    FillDisc(cell, x, top, half + 1, c[0]);
    FillRect(cell, RoundHalfEven(x - half), RoundHalfEven(top), RoundHalfEven(2 * half),
             RoundHalfEven(bottom - top), c[1]);
    FillDisc(cell, x, top, half, c[1]);
    DrawSegment(cell, RoundHalfEven(x - half / 2), RoundHalfEven(top),
                RoundHalfEven(x - half / 2), RoundHalfEven(bottom - 1), c[2]);
  };
  const double bottom = kMiddle + r;
  // The minimum takes effect below a size of about 6.8 and keeps small stems from thinning away.
  const double half = std::max(1.5, 0.22 * r);
  column(kMiddle - 0.55 * r, kMiddle - 0.35 * r, kMiddle + 0.15 * r, 0.7 * half);
  column(kMiddle + 0.55 * r, kMiddle - 0.6 * r, kMiddle - 0.05 * r, 0.7 * half);
  FillRect(cell, RoundHalfEven(kMiddle - 0.55 * r), RoundHalfEven(kMiddle + 0.05 * r),
           RoundHalfEven(0.55 * r), 3, c[1]);
  FillRect(cell, kMiddle, RoundHalfEven(kMiddle - 0.15 * r), RoundHalfEven(0.55 * r), 3, c[1]);
  // The trunk comes last so that it covers the inner ends of the bars that join the arms to it.
  column(kMiddle, kMiddle - r, bottom, half);
}

void PaintScatter(IndexedImage& cell, int count, const ThemeLine& object, std::uint32_t seed) {
  const auto& c = object.colours;  // petals or body, centre
  for (int i = 0; i < count; ++i) {
    // Centres fall from 4 to 25, so the four neighbours stay within 3 to 26 and the unchecked
    // writes never leave the cell. The constants 31 and 32 keep the two coordinates independent.
    const int x = RoundHalfEven(4 + 21 * Random01(seed, i, 31, object.salt));
    const int y = RoundHalfEven(4 + 21 * Random01(seed, i, 32, object.salt));
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      cell.at(x + dx, y + dy) = c[0];
    }
    cell.at(x, y) = c[1];
  }
}

}  // namespace

// Expects a line with a number, which the pattern of "empty" lacks. A style not listed here paints
// nothing.
void PaintObject(IndexedImage& cell, const ThemeLine& object, std::uint32_t seed) {
  const double size = object.numbers[0];
  const std::string& style = object.word;
  if (style == "blob") {
    PaintBlob(cell, size, object, seed);
  } else if (style == "crate") {
    PaintCrate(cell, size, object);
  } else if (style == "chip") {
    PaintChip(cell, size, object);
  } else if (style == "door") {
    PaintDoor(cell, size, object);
  } else if (style == "crystal") {
    PaintCrystal(cell, size, object);
  } else if (style == "cactus") {
    PaintCactus(cell, size, object);
  } else if (style == "scatter") {
    // Here the size is a count of items, not a radius; one that rounds to 0 paints none.
    PaintScatter(cell, RoundHalfEven(size), object, seed);
  }
}
