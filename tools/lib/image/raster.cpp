// Drawing on an indexed image for the asset generators (see raster.h).
#include "image/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
constexpr double kPi = 3.14159265358979323846;

// Both ends are included, and the range may pass through 0: from 350 to 10 accepts 355 and 5 but
// not 180.
bool AngleWithin(double angle, double from, double to) {
  auto norm = [](double a) {
    // fmod keeps the sign of its argument, so -90 stays -90 here and needs the added turn to
    // become 270.
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360.0 : a;
  };
  angle = norm(angle);
  from = norm(from);
  to = norm(to);
  return from <= to ? (angle >= from && angle <= to) : (angle >= from || angle <= to);
}
}  // namespace

// DrawSegment, FillRing and Blit leave clipping to this test. FillRect, FillPolygon and
// FloodFillImage write pixels directly and must keep their own loops inside the image.
void SetPixel(IndexedImage& image, int x, int y, std::uint8_t colour) {
  if (x >= 0 && y >= 0 && x < image.width && y < image.height) image.at(x, y) = colour;
}

// The loops of the filling primitives run over the part that lies on the image only, so that a
// shape far larger than the image costs no more than the image.
void FillRect(IndexedImage& image, int x, int y, int width, int height, std::uint8_t colour) {
  // right and bottom are exclusive: x = -2 with width 5 fills columns 0 to 2. A width or height of
  // zero or less fills nothing.
  const int right = std::min(x + width, image.width);
  const int bottom = std::min(y + height, image.height);
  for (int py = std::max(y, 0); py < bottom; ++py) {
    for (int px = std::max(x, 0); px < right; ++px) image.at(px, py) = colour;
  }
}

// The last column is x + width - 1 because DrawSegment includes both end points. The corners are
// drawn twice, which changes nothing.
void FrameRect(IndexedImage& image, int x, int y, int width, int height, std::uint8_t colour) {
  DrawSegment(image, x, y, x + width - 1, y, colour);
  DrawSegment(image, x, y + height - 1, x + width - 1, y + height - 1, colour);
  DrawSegment(image, x, y, x, y + height - 1, colour);
  DrawSegment(image, x + width - 1, y, x + width - 1, y + height - 1, colour);
}

// Bresenham's line for every direction, with dy kept negative so that one error term serves both
// axes. From (0, 0) to (2, 1) the error starts at 1 and the pixels are (0, 0), (1, 1), (2, 1). It
// walks the whole segment even where that lies off the image.
void DrawSegment(IndexedImage& image, int x1, int y1, int x2, int y2, std::uint8_t colour) {
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  while (true) {
    SetPixel(image, x1, y1, colour);
    if (x1 == x2 && y1 == y2) break;
    // Taken once per step, since the x step changes error and the y test must still see the value
    // from before it.
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x1 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y1 += sy;
    }
  }
}

// No distance is below -1, so nothing is cut from the middle, and the default equal angles select
// the whole circle.
void FillDisc(IndexedImage& image, double cx, double cy, double radius, std::uint8_t colour) {
  FillRing(image, cx, cy, -1.0, radius, colour);
}

void FillRing(IndexedImage& image, double cx, double cy, double innerRadius, double outerRadius,
              std::uint8_t colour, double fromDegrees, double toDegrees) {
  // Equal angles are the only way to ask for a full ring: 0 and 360 differ here, yet AngleWithin
  // reduces both to 0 and would accept that single direction.
  const bool wholeCircle = fromDegrees == toDegrees;
  // The bounds are clamped while still doubles, because converting a value outside the range of
  // int is undefined. The margin of one pixel is harmless, as the distance test decides.
  const int left = static_cast<int>(std::max(std::floor(cx - outerRadius - 1), 0.0));
  const int right = static_cast<int>(std::min(std::ceil(cx + outerRadius + 1), image.width - 1.0));
  const int top = static_cast<int>(std::max(std::floor(cy - outerRadius - 1), 0.0));
  const int bottom =
      static_cast<int>(std::min(std::ceil(cy + outerRadius + 1), image.height - 1.0));
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const double dx = x - cx;
      const double dy = y - cy;
      const double distance = std::sqrt(dx * dx + dy * dy);
      if (distance > outerRadius || distance < innerRadius) continue;
      // Rows count downwards, so dy is negated to make angles run counter-clockwise: a pixel
      // straight above the centre is at 90 degrees.
      if (!wholeCircle && !AngleWithin(std::atan2(-dy, dx) * 180.0 / kPi, fromDegrees, toDegrees)) {
        continue;
      }
      SetPixel(image, x, y, colour);
    }
  }
}

void FillPolygon(IndexedImage& image, const std::vector<std::pair<double, double>>& corners,
                 std::uint8_t colour) {
  if (corners.size() < 3) return;
  for (int y = 0; y < image.height; ++y) {
    // Each row is sampled through its pixel centres.
    const double sampleY = y + 0.5;
    std::vector<double> crossings;
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const auto [x1, y1] = corners[i];
      const auto [x2, y2] = corners[(i + 1) % corners.size()];
      // An edge owns its upper end but not its lower one, so a corner exactly on the sample line
      // is not counted twice where the outline passes through it. Horizontal edges never qualify,
      // which also keeps the division below from being by zero.
      if ((y1 <= sampleY && y2 > sampleY) || (y2 <= sampleY && y1 > sampleY)) {
        crossings.push_back(x1 + (sampleY - y1) * (x2 - x1) / (y2 - y1));
      }
    }
    std::sort(crossings.begin(), crossings.end());
    // The outline is closed, so crossings come in pairs, and the inside lies between the first and
    // second, the third and fourth, and so on.
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      // Keeps the pixels whose centres lie between the crossings: 2.0 and 5.0 give columns 2 to 4.
      const double from = std::max(std::ceil(crossings[i] - 0.5), 0.0);
      const double to = std::min(std::floor(crossings[i + 1] - 0.5), image.width - 1.0);
      for (int x = static_cast<int>(from); x <= static_cast<int>(to); ++x) {
        image.at(x, y) = colour;
      }
    }
  }
}

// Run by run: each seed fills the whole run of the target colour along its row, then seeds the
// rows above and below once for every run of the target colour it lies against there.
void FloodFillImage(IndexedImage& image, int x, int y, std::uint8_t colour) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
  const std::uint8_t target = image.at(x, y);
  // Without this, filled pixels would still match target and the seeding would never end.
  if (target == colour) return;
  const auto width = static_cast<std::size_t>(image.width);
  auto row = [&](int at) { return image.pixels.data() + static_cast<std::size_t>(at) * width; };
  std::vector<std::pair<std::size_t, int>> seeds{{static_cast<std::size_t>(x), y}};
  while (!seeds.empty()) {
    const auto [sx, sy] = seeds.back();
    seeds.pop_back();
    std::uint8_t* const pixels = row(sy);
    // Another seed may have filled this run since it was pushed.
    if (pixels[sx] != target) continue;
    std::size_t left = sx;
    while (left > 0 && pixels[left - 1] == target) --left;
    std::size_t end = sx + 1;
    while (end < width && pixels[end] == target) ++end;
    std::fill(pixels + left, pixels + end, colour);
    for (const int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= image.height) continue;
      const std::uint8_t* const next = row(ny);
      bool inRun = false;
      for (std::size_t px = left; px < end; ++px) {
        const bool open = next[px] == target;
        // One seed per run is enough, because popping it widens to the run's full extent. Open
        // columns 2, 3 and 6 push seeds at 2 and 6.
        if (open && !inRun) seeds.emplace_back(px, ny);
        inRun = open;
      }
    }
  }
}

// Clipping is left to SetPixel, so x and y may be negative. A negative transparent copies every
// pixel.
void Blit(IndexedImage& image, const IndexedImage& source, int x, int y, int transparent) {
  for (int sy = 0; sy < source.height; ++sy) {
    for (int sx = 0; sx < source.width; ++sx) {
      const std::uint8_t value = source.at(sx, sy);
      if (transparent >= 0 && value == transparent) continue;
      SetPixel(image, x + sx, y + sy, value);
    }
  }
}
