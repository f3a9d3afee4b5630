// Drawing on an indexed image for the asset generators (see raster.h).
#include "raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// Draws shapes on an indexed image by working out which pixels each one covers. Apart from the
// flood fill, which checks bounds itself, all painting goes through SetPixel, so shapes may hang
// over the image's edges. FrameRect is built on DrawSegment and FillDisc on FillRing. The image is
// the only state the calls share, so later shapes cover earlier ones.
constexpr double kPi = 3.14159265358979323846;

// Angles are first brought into 0 up to 360. A range whose start then exceeds its end passes
// through 0: -90 to 90 becomes 270 to 90, which accepts 300 and 45 but not 180.
bool AngleWithin(double angle, double from, double to) {
  auto norm = [](double a) {
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360.0 : a;
  };
  angle = norm(angle);
  from = norm(from);
  to = norm(to);
  return from <= to ? (angle >= from && angle <= to) : (angle >= from || angle <= to);
}
}  // namespace

void SetPixel(IndexedImage& image, int x, int y, std::uint8_t colour) {
  if (x >= 0 && y >= 0 && x < image.width && y < image.height) image.at(x, y) = colour;
}

void FillRect(IndexedImage& image, int x, int y, int width, int height, std::uint8_t colour) {
  for (int py = y; py < y + height; ++py) {
    for (int px = x; px < x + width; ++px) SetPixel(image, px, py, colour);
  }
}

void FrameRect(IndexedImage& image, int x, int y, int width, int height, std::uint8_t colour) {
  // DrawSegment paints both ends, hence the - 1: x 2 with width 5 covers columns 2 to 6.
  DrawSegment(image, x, y, x + width - 1, y, colour);
  DrawSegment(image, x, y + height - 1, x + width - 1, y + height - 1, colour);
  DrawSegment(image, x, y, x, y + height - 1, colour);
  DrawSegment(image, x + width - 1, y, x + width - 1, y + height - 1, colour);
}

void DrawSegment(IndexedImage& image, int x1, int y1, int x2, int y2, std::uint8_t colour) {
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  while (true) {
    SetPixel(image, x1, y1, colour);
    if (x1 == x2 && y1 == y2) break;
    // Both tests use this one value, so a step can move diagonally. From (0, 0) to (3, 1) error
    // starts at 2, and the pixels are (0, 0), (1, 0), (2, 1) and (3, 1).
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

void FillDisc(IndexedImage& image, double cx, double cy, double radius, std::uint8_t colour) {
  // No distance is below -1, so the centre is always inside; a negative radius paints nothing.
  FillRing(image, cx, cy, -1.0, radius, colour);
}

void FillRing(IndexedImage& image, double cx, double cy, double innerRadius, double outerRadius,
              std::uint8_t colour, double fromDegrees, double toDegrees) {
  const bool wholeCircle = fromDegrees == toDegrees;
  const int left = static_cast<int>(std::floor(cx - outerRadius - 1));
  const int right = static_cast<int>(std::ceil(cx + outerRadius + 1));
  const int top = static_cast<int>(std::floor(cy - outerRadius - 1));
  const int bottom = static_cast<int>(std::ceil(cy + outerRadius + 1));
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const double dx = x - cx;
      const double dy = y - cy;
      const double distance = std::sqrt(dx * dx + dy * dy);
      // Both radii are inclusive: a disc of radius 1 centred on a pixel paints it and its four
      // direct neighbours.
      if (distance > outerRadius || distance < innerRadius) continue;
      // Rows grow downwards, so dy is negated to make 90 degrees point up.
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
    const double sampleY = y + 0.5;
    std::vector<double> crossings;
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const auto [x1, y1] = corners[i];
      const auto [x2, y2] = corners[(i + 1) % corners.size()];
      // Counting only one end of an edge makes a corner on the sample line count once where the
      // outline passes through it. Horizontal edges never match, so the division below can't be by
      // zero.
      if ((y1 <= sampleY && y2 > sampleY) || (y2 <= sampleY && y1 > sampleY)) {
        crossings.push_back(x1 + (sampleY - y1) * (x2 - x1) / (y2 - y1));
      }
    }
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      // Paints pixels whose centres lie between the crossings: 2.0 and 5.0 give columns 2 to 4.
      const int from = static_cast<int>(std::ceil(crossings[i] - 0.5));
      const int to = static_cast<int>(std::floor(crossings[i + 1] - 0.5));
      for (int x = from; x <= to; ++x) SetPixel(image, x, y, colour);
    }
  }
}

void FloodFillImage(IndexedImage& image, int x, int y, std::uint8_t colour) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
  const std::uint8_t target = image.at(x, y);
  // Without this, painted pixels would still match target and the loop would never end.
  if (target == colour) return;
  std::vector<std::pair<int, int>> stack{{x, y}};
  while (!stack.empty()) {
    auto [px, py] = stack.back();
    stack.pop_back();
    if (px < 0 || py < 0 || px >= image.width || py >= image.height) continue;
    // A pixel can be pushed by several neighbours before it is painted, so it is checked again
    // here.
    if (image.at(px, py) != target) continue;
    image.at(px, py) = colour;
    stack.emplace_back(px + 1, py);
    stack.emplace_back(px - 1, py);
    stack.emplace_back(px, py + 1);
    stack.emplace_back(px, py - 1);
  }
}

void Blit(IndexedImage& image, const IndexedImage& source, int x, int y, int transparent) {
  for (int sy = 0; sy < source.height; ++sy) {
    for (int sx = 0; sx < source.width; ++sx) {
      const std::uint8_t value = source.at(sx, sy);
      // A negative transparent copies every pixel.
      if (transparent >= 0 && value == transparent) continue;
      SetPixel(image, x + sx, y + sy, value);
    }
  }
}
