// Large block capitals for the pictures (see block_letters.h).
#include "pictures/block_letters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/machine/fatal_error.h"
#include "image/raster.h"

// Each letter is drawn on a mask of its own box (1 ink, 0 paper): rounded boxes put ink down,
// smaller rounded boxes in 0 cut the counters and openings, slanted strokes are thick segments.
// Coordinates are continuous, pixel (x, y) covering x..x+1 and y..y+1, so a box of width w
// starting at x covers exactly w pixels.
namespace {

enum Corner { kTopLeft = 1, kTopRight = 2, kBottomLeft = 4, kBottomRight = 8, kAll = 15 };

void Box(IndexedImage& mask, double x, double y, double w, double h, double radius, int corners,
         std::uint8_t value) {
  for (int py = static_cast<int>(std::floor(y)); py < static_cast<int>(std::ceil(y + h)); ++py) {
    for (int px = static_cast<int>(std::floor(x)); px < static_cast<int>(std::ceil(x + w)); ++px) {
      const double cx = px + 0.5;
      const double cy = py + 0.5;
      if (cx < x || cx > x + w || cy < y || cy > y + h) continue;
      // Inside one of the rounded corner squares, the pixel must also lie inside its circle.
      const bool left = cx < x + radius;
      const bool right = cx > x + w - radius;
      const bool top = cy < y + radius;
      const bool bottom = cy > y + h - radius;
      int corner = 0;
      if (top && left) corner = kTopLeft;
      if (top && right) corner = kTopRight;
      if (bottom && left) corner = kBottomLeft;
      if (bottom && right) corner = kBottomRight;
      if (corner != 0 && (corners & corner) != 0) {
        const double ox = left ? x + radius : x + w - radius;
        const double oy = top ? y + radius : y + h - radius;
        if (std::hypot(cx - ox, cy - oy) > radius) continue;
      }
      SetPixel(mask, px, py, value);
    }
  }
}

void Bar(IndexedImage& mask, double x, double y, double w, double h) {
  Box(mask, x, y, w, h, 0, 0, 1);
}

void Cut(IndexedImage& mask, double x, double y, double w, double h, double radius, int corners) {
  Box(mask, x, y, w, h, radius, corners, 0);
}

// A straight stroke of the given thickness between two points, its ends cut square.
void Stroke(IndexedImage& mask, double x1, double y1, double x2, double y2, double thickness) {
  const double length = std::hypot(x2 - x1, y2 - y1);
  const double nx = -(y2 - y1) / length * thickness / 2;
  const double ny = (x2 - x1) / length * thickness / 2;
  FillPolygon(mask, {{x1 + nx, y1 + ny}, {x2 + nx, y2 + ny}, {x2 - nx, y2 - ny}, {x1 - nx, y1 - ny}},
              1);
}

// Where a letter's parts stand: the box's size and the style's measures, all in pixels.
struct Shape {
  IndexedImage& mask;
  double w;   // the letter's width
  double h;   // its height
  double t;   // the stroke's thickness
  double r;   // the outer radius of a rounded corner
  double ri;  // the inner radius, inside the stroke
  double m;   // the top of the middle bar
};

// How high the vertex of M stands, and how low that of W, as parts of the letter's height.
constexpr double kMVertexHeight = 0.62;
constexpr double kWVertexHeight = 0.38;
// E's middle bar is shorter than the others by this part of the letter's width, at least a
// pixel.
constexpr double kEMiddleBarShortening = 6;
// The gap between the bar and the dot of "!": half a stroke, at least this many pixels.
constexpr double kBangGap = 2;

void DrawA(const Shape& s) {
  Box(s.mask, 0, 0, s.w, s.h, s.r, kTopLeft | kTopRight, 1);
  Cut(s.mask, s.t, s.t, s.w - 2 * s.t, s.m - s.t, s.ri, kTopLeft | kTopRight);
  Cut(s.mask, s.t, s.m + s.t, s.w - 2 * s.t, s.h, 0, 0);
}

void DrawD(const Shape& s) {
  Box(s.mask, 0, 0, s.w, s.h, s.r, kTopRight | kBottomRight, 1);
  Cut(s.mask, s.t, s.t, s.w - 2 * s.t, s.h - 2 * s.t, s.ri, kTopRight | kBottomRight);
}

void DrawE(const Shape& s) {
  Box(s.mask, 0, 0, s.w, s.h, s.r, kTopLeft | kBottomLeft, 1);
  Cut(s.mask, s.t, s.t, s.w, s.m - s.t, s.ri, kTopLeft | kBottomLeft);
  Cut(s.mask, s.t, s.m + s.t, s.w, s.h - 2 * s.t - s.m, s.ri, kTopLeft | kBottomLeft);
  Cut(s.mask, s.w - std::max(1.0, std::floor(s.w / kEMiddleBarShortening)), s.m, s.w, s.t, 0, 0);
}

void DrawG(const Shape& s) {
  Box(s.mask, 0, 0, s.w, s.h, s.r, kAll, 1);
  Cut(s.mask, s.t, s.t, s.w - 2 * s.t, s.h - 2 * s.t, s.ri, kAll);
  Cut(s.mask, s.w - s.t, s.t + s.ri, s.t, s.m - s.t - s.ri, 0, 0);
  Bar(s.mask, std::floor(s.w / 2), s.m, std::ceil(s.w / 2), s.t);
}

void DrawH(const Shape& s) {
  Bar(s.mask, 0, 0, s.t, s.h);
  Bar(s.mask, s.w - s.t, 0, s.t, s.h);
  Bar(s.mask, 0, s.m, s.w, s.t);
}

void DrawI(const Shape& s) { Bar(s.mask, 0, 0, s.t, s.h); }

void DrawBang(const Shape& s) {
  Bar(s.mask, 0, 0, s.t, s.h - s.t - std::max(kBangGap, std::floor(s.t / 2)));
  Bar(s.mask, 0, s.h - s.t, s.t, s.t);
}

void DrawL(const Shape& s) {
  Box(s.mask, 0, 0, s.w, s.h, s.r, kBottomLeft, 1);
  Cut(s.mask, s.t, -s.r - 1, s.w, s.h - s.t + s.r + 1, s.ri, kBottomLeft);
}

// The two uprights of M, N and W.
void DrawUprights(const Shape& s) {
  Bar(s.mask, 0, 0, s.t, s.h);
  Bar(s.mask, s.w - s.t, 0, s.t, s.h);
}

void DrawM(const Shape& s) {
  DrawUprights(s);
  const double vertex = std::floor(s.h * kMVertexHeight);
  Stroke(s.mask, s.t / 2, s.t / 2, s.w / 2, vertex, s.t);
  Stroke(s.mask, s.w - s.t / 2, s.t / 2, s.w / 2, vertex, s.t);
}

void DrawN(const Shape& s) {
  DrawUprights(s);
  Stroke(s.mask, s.t / 2, s.t / 2, s.w - s.t / 2, s.h - s.t / 2, s.t);
}

void DrawW(const Shape& s) {
  DrawUprights(s);
  const double vertex = std::ceil(s.h * kWVertexHeight);
  Stroke(s.mask, s.t / 2, s.h - s.t / 2, s.w / 2, vertex, s.t);
  Stroke(s.mask, s.w - s.t / 2, s.h - s.t / 2, s.w / 2, vertex, s.t);
}

void DrawO(const Shape& s) {
  Box(s.mask, 0, 0, s.w, s.h, s.r, kAll, 1);
  Cut(s.mask, s.t, s.t, s.w - 2 * s.t, s.h - 2 * s.t, s.ri, kAll);
}

void DrawP(const Shape& s) {
  Bar(s.mask, 0, 0, s.t, s.h);
  Box(s.mask, 0, 0, s.w, s.m + s.t, s.r, kTopRight | kBottomRight, 1);
  Cut(s.mask, s.t, s.t, s.w - 2 * s.t, s.m - s.t, s.ri, kTopRight | kBottomRight);
}

void DrawR(const Shape& s) {
  DrawP(s);
  Stroke(s.mask, s.w / 2, s.m + s.t / 2, s.w - s.t / 2, s.h + s.t / 2, s.t);
}

void DrawS(const Shape& s) {
  Box(s.mask, 0, 0, s.w, s.h, s.r, kAll, 1);
  Cut(s.mask, s.t, s.t, s.w, s.m - s.t, s.ri, kTopLeft | kBottomLeft);
  Cut(s.mask, -s.r - 1, s.m + s.t, s.w - s.t + s.r + 1, s.h - 2 * s.t - s.m, s.ri,
      kTopRight | kBottomRight);
}

void DrawT(const Shape& s) {
  Bar(s.mask, 0, 0, s.w, s.t);
  Bar(s.mask, std::floor((s.w - s.t) / 2), 0, s.t, s.h);
}

void DrawU(const Shape& s) {
  Box(s.mask, 0, 0, s.w, s.h, s.r, kBottomLeft | kBottomRight, 1);
  Cut(s.mask, s.t, -s.r - 1, s.w - 2 * s.t, s.h - s.t + s.r + 1, s.ri, kBottomLeft | kBottomRight);
}

void DrawY(const Shape& s) {
  // The arms start above the box, so that the box's top edge cuts them flat and wide.
  const double rise = (s.m + s.t / 2) / (s.w / 2 - s.t / 2);
  Stroke(s.mask, s.t / 2 - s.t / rise, -s.t, s.w / 2, s.m + s.t / 2, s.t);
  Stroke(s.mask, s.w - s.t / 2 + s.t / rise, -s.t, s.w / 2, s.m + s.t / 2, s.t);
  Bar(s.mask, std::floor((s.w - s.t) / 2), s.m, s.t, s.h - s.m);
}

// Every letter with a shape, and how it is drawn; the blank has none and draws nothing.
struct LetterShape {
  char Letter;
  void (*Draw)(const Shape&);
};
constexpr std::array<LetterShape, 18> kShapes = {{
    {'A', DrawA}, {'D', DrawD}, {'E', DrawE}, {'G', DrawG}, {'H', DrawH}, {'I', DrawI},
    {'!', DrawBang}, {'L', DrawL}, {'M', DrawM}, {'N', DrawN}, {'W', DrawW}, {'O', DrawO},
    {'P', DrawP}, {'R', DrawR}, {'S', DrawS}, {'T', DrawT}, {'U', DrawU}, {'Y', DrawY},
}};

void DrawShape(IndexedImage& mask, char letter, const LetterStyle& style) {
  const double r = style.radius;
  const double t = style.stroke;
  const double h = style.height;
  const Shape shape{mask, static_cast<double>(mask.width), h, t, r, std::max(0.0, r - t),
                    std::floor((h - t) / 2)};
  for (const LetterShape& known : kShapes) {
    if (known.Letter == letter) known.Draw(shape);
  }
}

}  // namespace

bool HasBlockLetter(char letter) {
  return std::string_view("ADEGHILMNOPRSTUWY! ").find(letter) != std::string_view::npos;
}

int BlockLetterWidth(char letter, const LetterStyle& style) {
  switch (letter) {
    case 'I':
    case '!':
      return style.stroke;
    case 'M':
    case 'W':
      return style.width + style.width / 3;
    case ' ':
      return style.width / 2;
    default:
      return style.width;
  }
}

void DrawBlockLetter(IndexedImage& image, char letter, int x, int y, const LetterStyle& style,
                     std::uint8_t colour) {
  if (!HasBlockLetter(letter)) {
    throw FatalError(std::string("block letters: no letter '") + letter + "'");
  }
  IndexedImage mask(BlockLetterWidth(letter, style), style.height, 0);
  DrawShape(mask, letter, style);
  for (int py = 0; py < mask.height; ++py) {
    for (int px = 0; px < mask.width; ++px) {
      if (mask.at(px, py) != 0) SetPixel(image, x + px, y + py, colour);
    }
  }
}

int DrawBlockText(IndexedImage& image, std::string_view text, int x, int y,
                  const LetterStyle& style, int spacing, std::uint8_t colour) {
  int at = x;
  const bool rowShows = y < image.height && y + style.height > 0;
  for (const char letter : text) {
    const int width = BlockLetterWidth(letter, style);
    // A letter wholly off the image is not drawn at all (it would change no pixel), but one
    // without a shape is refused wherever it stands.
    if (!HasBlockLetter(letter) || (rowShows && at < image.width && at + width > 0)) {
      DrawBlockLetter(image, letter, at, y, style, colour);
    }
    at += width + spacing;
  }
  return BlockTextWidth(text, style, spacing);
}

int BlockTextWidth(std::string_view text, const LetterStyle& style, int spacing) {
  int width = 0;
  for (const char letter : text) width += BlockLetterWidth(letter, style) + spacing;
  return text.empty() ? 0 : width - spacing;
}
