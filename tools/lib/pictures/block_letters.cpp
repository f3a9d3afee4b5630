// Large block capitals for the pictures (see block_letters.h).
#include "pictures/block_letters.h"

#include <algorithm>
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

void DrawShape(IndexedImage& mask, char letter, const LetterStyle& style) {
  const double w = mask.width;
  const double h = style.height;
  const double t = style.stroke;
  const double r = style.radius;
  const double ri = std::max(0.0, r - t);
  const double m = std::floor((h - t) / 2);  // top of the middle bar
  switch (letter) {
    case 'A':
      Box(mask, 0, 0, w, h, r, kTopLeft | kTopRight, 1);
      Cut(mask, t, t, w - 2 * t, m - t, ri, kTopLeft | kTopRight);
      Cut(mask, t, m + t, w - 2 * t, h, 0, 0);
      break;
    case 'D':
      Box(mask, 0, 0, w, h, r, kTopRight | kBottomRight, 1);
      Cut(mask, t, t, w - 2 * t, h - 2 * t, ri, kTopRight | kBottomRight);
      break;
    case 'E':
      Box(mask, 0, 0, w, h, r, kTopLeft | kBottomLeft, 1);
      Cut(mask, t, t, w, m - t, ri, kTopLeft | kBottomLeft);
      Cut(mask, t, m + t, w, h - 2 * t - m, ri, kTopLeft | kBottomLeft);
      Cut(mask, w - std::max(1.0, std::floor(w / 6)), m, w, t, 0, 0);
      break;
    case 'G':
      Box(mask, 0, 0, w, h, r, kAll, 1);
      Cut(mask, t, t, w - 2 * t, h - 2 * t, ri, kAll);
      Cut(mask, w - t, t + ri, t, m - t - ri, 0, 0);
      Bar(mask, std::floor(w / 2), m, std::ceil(w / 2), t);
      break;
    case 'H':
      Bar(mask, 0, 0, t, h);
      Bar(mask, w - t, 0, t, h);
      Bar(mask, 0, m, w, t);
      break;
    case 'I':
    case '!':
      Bar(mask, 0, 0, t, letter == 'I' ? h : h - t - std::max(2.0, std::floor(t / 2)));
      if (letter == '!') Bar(mask, 0, h - t, t, t);
      break;
    case 'L':
      Box(mask, 0, 0, w, h, r, kBottomLeft, 1);
      Cut(mask, t, -r - 1, w, h - t + r + 1, ri, kBottomLeft);
      break;
    case 'M':
    case 'N':
    case 'W':
      Bar(mask, 0, 0, t, h);
      Bar(mask, w - t, 0, t, h);
      if (letter == 'M') {
        Stroke(mask, t / 2, t / 2, w / 2, std::floor(h * 0.62), t);
        Stroke(mask, w - t / 2, t / 2, w / 2, std::floor(h * 0.62), t);
      } else if (letter == 'W') {
        Stroke(mask, t / 2, h - t / 2, w / 2, std::ceil(h * 0.38), t);
        Stroke(mask, w - t / 2, h - t / 2, w / 2, std::ceil(h * 0.38), t);
      } else {
        Stroke(mask, t / 2, t / 2, w - t / 2, h - t / 2, t);
      }
      break;
    case 'O':
      Box(mask, 0, 0, w, h, r, kAll, 1);
      Cut(mask, t, t, w - 2 * t, h - 2 * t, ri, kAll);
      break;
    case 'P':
    case 'R':
      Bar(mask, 0, 0, t, h);
      Box(mask, 0, 0, w, m + t, r, kTopRight | kBottomRight, 1);
      Cut(mask, t, t, w - 2 * t, m - t, ri, kTopRight | kBottomRight);
      if (letter == 'R') Stroke(mask, w / 2, m + t / 2, w - t / 2, h + t / 2, t);
      break;
    case 'S':
      Box(mask, 0, 0, w, h, r, kAll, 1);
      Cut(mask, t, t, w, m - t, ri, kTopLeft | kBottomLeft);
      Cut(mask, -r - 1, m + t, w - t + r + 1, h - 2 * t - m, ri, kTopRight | kBottomRight);
      break;
    case 'T':
      Bar(mask, 0, 0, w, t);
      Bar(mask, std::floor((w - t) / 2), 0, t, h);
      break;
    case 'U':
      Box(mask, 0, 0, w, h, r, kBottomLeft | kBottomRight, 1);
      Cut(mask, t, -r - 1, w - 2 * t, h - t + r + 1, ri, kBottomLeft | kBottomRight);
      break;
    case 'Y': {
      // The arms start above the box, so that the box's top edge cuts them flat and wide.
      const double rise = (m + t / 2) / (w / 2 - t / 2);
      Stroke(mask, t / 2 - t / rise, -t, w / 2, m + t / 2, t);
      Stroke(mask, w - t / 2 + t / rise, -t, w / 2, m + t / 2, t);
      Bar(mask, std::floor((w - t) / 2), m, t, h - m);
      break;
    }
    default:  // the blank
      break;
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
