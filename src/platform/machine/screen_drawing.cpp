// Pixels, lines, boxes, fills and blocks on the frame in memory, clipped to the viewport.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/machine/fatal_error.h"
#include "platform/machine/rounding.h"
#include "platform/machine/screen_services.h"

namespace {

int ToColour(double colour) { return RoundHalfEven(colour) & 255; }

int ClampCursor(long long v) {
  return static_cast<int>(std::clamp<long long>(v, -kCursorLimit, kCursorLimit));
}

void PlaceCursor(ScreenServices& screen, int x, int y) {
  screen.Cursor = GraphicsCursor{ClampCursor(x), ClampCursor(y), 128, 128};
}

bool InsideClip(const ScreenServices& screen, long long sx, long long sy) {
  return sx >= screen.ClipLeft && sx <= screen.ClipRight && sy >= screen.ClipTop &&
         sy <= screen.ClipBottom;
}

void FillRect(ScreenServices& screen, long long x1, long long y1, long long x2, long long y2,
              int colour) {
  const long long left = std::max<long long>(std::min(x1, x2) + screen.OriginX, screen.ClipLeft);
  const long long right = std::min<long long>(std::max(x1, x2) + screen.OriginX, screen.ClipRight);
  const long long top = std::max<long long>(std::min(y1, y2) + screen.OriginY, screen.ClipTop);
  const long long bottom =
      std::min<long long>(std::max(y1, y2) + screen.OriginY, screen.ClipBottom);
  for (long long y = top; y <= bottom; ++y) {
    for (long long x = left; x <= right; ++x) {
      screen.Frame[static_cast<std::size_t>(y * kScreenWidth + x)] =
          static_cast<std::uint8_t>(colour);
    }
  }
}

// Combines the sizeof(Word) pixels of a block at `from` into the screen's at `to`.
template <typename Word, typename Combine>
void CombineWord(std::uint8_t* to, const std::uint8_t* from, Combine combine) {
  Word pixels = 0;
  Word block = 0;
  std::memcpy(&pixels, to, sizeof(Word));
  std::memcpy(&block, from, sizeof(Word));
  pixels = static_cast<Word>(combine(pixels, block));
  std::memcpy(to, &pixels, sizeof(Word));
}

// Combines a row of a block into the screen's pixels (copy, AND or OR): eight pixels at a
// time, then what is left in pieces of four, two and one, which never overlap (a read of
// pixels just written in another piece would wait for the write to land).
template <typename Combine>
void CombineRow(std::uint8_t* to, const std::uint8_t* from, std::size_t width, Combine combine) {
  std::size_t i = 0;
  for (; i + 8 <= width; i += 8) CombineWord<std::uint64_t>(to + i, from + i, combine);
  if (i + 4 <= width) {
    CombineWord<std::uint32_t>(to + i, from + i, combine);
    i += 4;
  }
  if (i + 2 <= width) {
    CombineWord<std::uint16_t>(to + i, from + i, combine);
    i += 2;
  }
  if (i < width) CombineWord<std::uint8_t>(to + i, from + i, combine);
}

}  // namespace

void PutClippedPixel(ScreenServices& screen, int screenX, int screenY, int colour) {
  if (InsideClip(screen, screenX, screenY)) {
    screen.Frame[static_cast<std::size_t>(screenY * kScreenWidth + screenX)] =
        static_cast<std::uint8_t>(colour & 255);
  }
}

void PlotPixel(ScreenServices& screen, double x, double y) { PlotPixel(screen, x, y, 15); }

void PlotPixel(ScreenServices& screen, double x, double y, double colour) {
  screen.Colour = ToColour(colour);
  PlaceCursor(screen, RoundHalfEven(x), RoundHalfEven(y));
  PutClippedPixel(screen, screen.Cursor.X + screen.OriginX, screen.Cursor.Y + screen.OriginY,
                  screen.Colour);
}

// Bresenham's line, visited only over the part that can meet the clipping rectangle: the
// major axis is restricted to the rectangle first, so a line a million pixels long costs no
// more than one across the screen.
void DrawClippedLine(ScreenServices& screen, long long x1, long long y1, long long x2,
                     long long y2) {
  x1 += screen.OriginX;
  x2 += screen.OriginX;
  y1 += screen.OriginY;
  y2 += screen.OriginY;
  const long long dx = std::llabs(x2 - x1);
  const long long dy = std::llabs(y2 - y1);
  const bool xMajor = dx >= dy;
  const long long major = xMajor ? dx : dy;
  const long long minor = xMajor ? dy : dx;
  const long long majorStart = xMajor ? x1 : y1;
  const long long minorStart = xMajor ? y1 : x1;
  const int majorStep = (xMajor ? x2 - x1 : y2 - y1) >= 0 ? 1 : -1;
  const int minorStep = (xMajor ? y2 - y1 : x2 - x1) >= 0 ? 1 : -1;
  const long long low = xMajor ? screen.ClipLeft : screen.ClipTop;
  const long long high = xMajor ? screen.ClipRight : screen.ClipBottom;
  // Step range [first, last] of the major axis that lies inside the clip on that axis.
  long long first = 0;
  long long last = major;
  if (majorStep > 0) {
    first = std::max(first, low - majorStart);
    last = std::min(last, high - majorStart);
  } else {
    first = std::max(first, majorStart - high);
    last = std::min(last, majorStart - low);
  }
  if (first > last) return;
  const auto colour = static_cast<std::uint8_t>(screen.Colour);
  if (minor == 0) {
    // Straight across or down: one minor coordinate, checked once, and a run of pixels.
    const long long acrossLow = xMajor ? screen.ClipTop : screen.ClipLeft;
    const long long acrossHigh = xMajor ? screen.ClipBottom : screen.ClipRight;
    if (minorStart < acrossLow || minorStart > acrossHigh) return;
    const long long from = majorStart + majorStep * (majorStep > 0 ? first : last);
    const long long to = majorStart + majorStep * (majorStep > 0 ? last : first);
    std::uint8_t* const frame = screen.Frame.data();
    if (xMajor) {
      std::uint8_t* const row = frame + minorStart * kScreenWidth;
      std::fill(row + from, row + to + 1, colour);
    } else {
      for (long long y = from; y <= to; ++y) frame[y * kScreenWidth + minorStart] = colour;
    }
    return;
  }
  // The minor offset of step i, rounded to nearest with halves away from the start, is
  // (2 * i * minor + major) / (2 * major): found by one division at the first step, then
  // carried from step to step by its remainder (minor is at most major, so a step carries at
  // most one).
  const long long denominator = major == 0 ? 1 : 2 * major;
  long long offset = (2 * first * minor + major) / denominator;
  long long remainder = (2 * first * minor + major) % denominator;
  for (long long i = first; i <= last; ++i) {
    if (i > first) {
      remainder += 2 * minor;
      if (remainder >= denominator) {
        remainder -= denominator;
        ++offset;
      }
    }
    const long long a = majorStart + majorStep * i;
    const long long b = minorStart + minorStep * offset;
    const long long sx = xMajor ? a : b;
    const long long sy = xMajor ? b : a;
    if (InsideClip(screen, sx, sy)) {
      screen.Frame[static_cast<std::size_t>(sy * kScreenWidth + sx)] = colour;
    }
  }
}

void DrawLine(ScreenServices& screen, double x1, double y1, double x2, double y2, double colour,
              LineKind kind) {
  screen.Colour = ToColour(colour);
  const long long ax = ClampCursor(RoundHalfEven(x1));
  const long long ay = ClampCursor(RoundHalfEven(y1));
  const long long bx = ClampCursor(RoundHalfEven(x2));
  const long long by = ClampCursor(RoundHalfEven(y2));
  switch (kind) {
    case LineKind::Line:
      DrawClippedLine(screen, ax, ay, bx, by);
      break;
    case LineKind::Box:
      DrawClippedLine(screen, ax, ay, bx, ay);
      DrawClippedLine(screen, bx, ay, bx, by);
      DrawClippedLine(screen, bx, by, ax, by);
      DrawClippedLine(screen, ax, by, ax, ay);
      break;
    case LineKind::FilledBox:
      FillRect(screen, ax, ay, bx, by, screen.Colour);
      break;
  }
  PlaceCursor(screen, static_cast<int>(bx), static_cast<int>(by));
}

// Scan-line fill over the 4-connected region of non-border pixels inside the clipping
// rectangle. A visited map, not the paint colour, marks what is done, so a region that already
// holds the paint colour is filled whole, and memory is bounded by the screen.
void FloodFill(ScreenServices& screen, double x, double y, double paint, double border) {
  screen.Colour = ToColour(paint);
  const int borderColour = ToColour(border);
  PlaceCursor(screen, RoundHalfEven(x), RoundHalfEven(y));
  const long long startX = static_cast<long long>(screen.Cursor.X) + screen.OriginX;
  const long long startY = static_cast<long long>(screen.Cursor.Y) + screen.OriginY;
  if (!InsideClip(screen, startX, startY)) return;
  std::uint8_t* const frame = screen.Frame.data();
  const auto border8 = static_cast<std::uint8_t>(borderColour);
  const auto paint8 = static_cast<std::uint8_t>(screen.Colour);
  if (frame[startY * kScreenWidth + startX] == border8) return;
  // A pixel is visited once painted in this fill: its mark is this fill's. The marks are
  // cleared only when their count wraps round; byte marks keep the inner loops tight.
  std::vector<std::uint8_t>& marks = screen.FillMarks;
  if (marks.size() != static_cast<std::size_t>(kScreenWidth * kScreenHeight)) {
    marks.assign(kScreenWidth * kScreenHeight, 0);
    screen.FillMark = 0;
  }
  if (++screen.FillMark == 0) {
    std::fill(marks.begin(), marks.end(), std::uint8_t{0});
    screen.FillMark = 1;
  }
  const std::uint8_t mark = screen.FillMark;
  // A pixel to fill from, and the span of the row it was found from: that span is filled
  // already, so looking back at it could find nothing open.
  struct Seed {
    int X, Y;
    int FromRow, FromLeft, FromRight;
  };
  std::vector<Seed> stack;
  stack.reserve(1024);
  stack.push_back({static_cast<int>(startX), static_cast<int>(startY), -1, 0, -1});
  auto fillable = [&](int index) {
    return marks[static_cast<std::size_t>(index)] != mark && frame[index] != border8;
  };
  while (!stack.empty()) {
    const Seed seed = stack.back();
    stack.pop_back();
    const int py = seed.Y;
    const int row = py * kScreenWidth;
    if (!fillable(row + seed.X)) continue;
    int left = seed.X;
    while (left - 1 >= screen.ClipLeft && fillable(row + left - 1)) --left;
    int right = seed.X;
    while (right + 1 <= screen.ClipRight && fillable(row + right + 1)) ++right;
    std::fill(marks.begin() + row + left, marks.begin() + row + right + 1, mark);
    std::fill(frame + row + left, frame + row + right + 1, paint8);
    for (int ny : {py - 1, py + 1}) {
      if (ny < screen.ClipTop || ny > screen.ClipBottom) continue;
      const int neighbour = ny * kScreenWidth;
      // A seed at the start of every open run in [from, to] of the neighbouring row.
      auto seedRuns = [&](int from, int to) {
        bool inRun = false;
        for (int i = from; i <= to; ++i) {
          const bool open = fillable(neighbour + i);
          if (open && !inRun) stack.push_back({i, ny, py, left, right});
          inRun = open;
        }
      };
      const int skipFrom = std::max(left, seed.FromLeft);
      const int skipTo = std::min(right, seed.FromRight);
      if (ny == seed.FromRow && skipFrom <= skipTo) {
        seedRuns(left, skipFrom - 1);
        seedRuns(skipTo + 1, right);
      } else {
        seedRuns(left, right);
      }
    }
  }
}

int ReadPixel(const ScreenServices& screen, double x, double y) {
  const long long sx = static_cast<long long>(RoundHalfEven(x)) + screen.OriginX;
  const long long sy = static_cast<long long>(RoundHalfEven(y)) + screen.OriginY;
  if (sx < 0 || sy < 0 || sx >= kScreenWidth || sy >= kScreenHeight) return 0;
  return screen.Frame[static_cast<std::size_t>(sy * kScreenWidth + sx)];
}

void CaptureBlock(ScreenServices& screen, double x1, double y1, double x2, double y2,
                  SpriteBlock& block) {
  const int ax = ClampCursor(RoundHalfEven(x1));
  const int ay = ClampCursor(RoundHalfEven(y1));
  const int bx = ClampCursor(RoundHalfEven(x2));
  const int by = ClampCursor(RoundHalfEven(y2));
  const long long left = std::min(ax, bx);
  const long long right = std::max(ax, bx);
  const long long top = std::min(ay, by);
  const long long bottom = std::max(ay, by);
  const long long width = right - left + 1;
  const long long height = bottom - top + 1;
  if (width * height > block.Capacity) {
    throw FatalError("capture of " + std::to_string(width) + "x" + std::to_string(height) +
                     " pixels does not fit a block of " + std::to_string(block.Capacity));
  }
  block.Width = static_cast<int>(width);
  block.Height = static_cast<int>(height);
  block.Pixels.resize(static_cast<std::size_t>(width * height));
  // Pixels off the screen read as 0 (as ReadPixel gives them): each row is its part on the
  // screen, columns [first, last) of the block, with zeros either side.
  const long long screenLeft = left + screen.OriginX;
  const long long first = std::clamp(-screenLeft, 0LL, width);
  const long long last = std::clamp(kScreenWidth - screenLeft, first, width);
  std::fill(block.Pixels.begin(), block.Pixels.end(), std::uint8_t{0});
  for (long long row = 0; row < height && first < last; ++row) {
    const long long screenY = top + row + screen.OriginY;
    if (screenY < 0 || screenY >= kScreenHeight) continue;
    std::copy_n(screen.Frame.data() + screenY * kScreenWidth + screenLeft + first, last - first,
                block.Pixels.data() + row * width + first);
  }
  PlaceCursor(screen, bx, by);
}

void PasteBlock(ScreenServices& screen, double x, double y, const SpriteBlock& block,
                PasteMode mode) {
  const long long left = static_cast<long long>(RoundHalfEven(x)) + screen.OriginX;
  const long long top = static_cast<long long>(RoundHalfEven(y)) + screen.OriginY;
  const long long right = left + block.Width - 1;
  const long long bottom = top + block.Height - 1;
  if (block.Width <= 0 || block.Height <= 0) return;
  if (left < screen.ClipLeft || top < screen.ClipTop || right > screen.ClipRight ||
      bottom > screen.ClipBottom) {
    throw FatalError("a block of " + std::to_string(block.Width) + "x" +
                     std::to_string(block.Height) + " pasted at (" + std::to_string(left) + "," +
                     std::to_string(top) + ") lies outside the clipping rectangle");
  }
  PlaceCursor(screen, RoundHalfEven(x), RoundHalfEven(y));
  // The whole block lies inside the clip: row by row, with the mode chosen once.
  const auto width = static_cast<std::size_t>(block.Width);
  for (int row = 0; row < block.Height; ++row) {
    const std::uint8_t* from = block.Pixels.data() + static_cast<std::size_t>(row) * width;
    std::uint8_t* to = screen.Frame.data() + (top + row) * kScreenWidth + left;
    switch (mode) {
      case PasteMode::Copy:
        CombineRow(to, from, width, [](std::uint64_t, std::uint64_t b) { return b; });
        break;
      case PasteMode::And:
        CombineRow(to, from, width, [](std::uint64_t a, std::uint64_t b) { return a & b; });
        break;
      case PasteMode::Or:
        CombineRow(to, from, width, [](std::uint64_t a, std::uint64_t b) { return a | b; });
        break;
    }
  }
}

void SetViewport(ScreenServices& screen, double x1, double y1, double x2, double y2,
                 bool relative) {
  const int left = std::clamp(std::min(RoundHalfEven(x1), RoundHalfEven(x2)), 0, kScreenWidth - 1);
  const int right = std::clamp(std::max(RoundHalfEven(x1), RoundHalfEven(x2)), 0, kScreenWidth - 1);
  const int top = std::clamp(std::min(RoundHalfEven(y1), RoundHalfEven(y2)), 0, kScreenHeight - 1);
  const int bottom =
      std::clamp(std::max(RoundHalfEven(y1), RoundHalfEven(y2)), 0, kScreenHeight - 1);
  screen.ClipLeft = left;
  screen.ClipRight = right;
  screen.ClipTop = top;
  screen.ClipBottom = bottom;
  screen.OriginX = relative ? left : 0;
  screen.OriginY = relative ? top : 0;
}

void ResetViewport(ScreenServices& screen) {
  SetViewport(screen, 0, 0, kScreenWidth - 1, kScreenHeight - 1, false);
}

void ClearScreen(ScreenServices& screen) {
  screen.Frame.fill(0);
  screen.TextRow = 0;
  screen.TextColumn = 0;
}
