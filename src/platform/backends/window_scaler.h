// The window's picture: the 320x200 frame scaled into a window's pixels, kept current row by row.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/machine/screen_services.h"

// Where the 320x200 frame goes in a window output of the given size: the largest 4:3 area,
// centred with black around it, and in each direction the largest whole factor by which the
// frame is enlarged with sharp pixels before it is filtered to that area (so that where the
// area is a whole multiple of the frame in one direction, that direction stays sharp).
struct ShownArea {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  int ColumnFactor = 1;
  int RowFactor = 1;
};
ShownArea AreaForOutput(int outputWidth, int outputHeight);

// A window's size in pixels.
struct WindowSize {
  int Width = 0;
  int Height = 0;
};
// The smallest window, and the step of the window's size at start.
constexpr WindowSize kSmallestWindow{320, 240};
// The window's size at start: the largest whole multiple of kSmallestWindow that fits a
// display's usable area with room for the window's frame (a title bar and borders).
WindowSize StartWindowSize(int usableWidth, int usableHeight);

// The palette shown as 8-bit colour, one 0x00RRGGBB value per entry.
using ColourLookup = std::array<std::uint32_t, 256>;
ColourLookup LookupFor(const std::array<Rgb6, 256>& palette);

// How one window pixel sees the frame along one axis: the frame pixels on either side of its
// sampling point in the frame enlarged by the whole factor, and the weight of the second one in
// 1/256 (the first has 256 minus that).
struct Sample {
  int First = 0;
  int Second = 0;
  int Weight = 0;
};
// The samples of the shown pixels 0 to shownSize - 1 across a frame axis of frameSize pixels,
// enlarged by factor and then filtered linearly to shownSize, each sampled at its centre.
std::vector<Sample> SamplesFor(int frameSize, int factor, int shownSize);

// How a window pixel of 32 or 16 bits holds red, green and blue: where each channel goes, how
// many of its 8 low bits are dropped (3 of each, and 2 of green, on a 16-bit display), and the
// bits always set in it (an opaque alpha).
struct PixelLayout {
  int RedShift = 16;
  int GreenShift = 8;
  int BlueShift = 0;
  std::uint32_t Filler = 0;
  int BytesPerPixel = 4;
  int RedLoss = 0;
  int GreenLoss = 0;
  int BlueLoss = 0;
};

// A window's pixel buffer, owned by whoever shows it; pitch counts bytes.
struct PixelTarget {
  void* Pixels = nullptr;
  int Width = 0;
  int Height = 0;
  int Pitch = 0;
  PixelLayout Layout;
};

// Window rows first to first + count - 1, columns left to left + width - 1, to be shown again.
struct RowSpan {
  int First = 0;
  int Count = 0;
  int Left = 0;
  int Width = 0;
};

using FramePixels = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;

// The picture in a window buffer and what it was made from. Each frame row is kept enlarged
// across the shown width, unrounded (16 bits for each byte of a 32-bit pixel), so that a change
// redoes only the parts of frame rows whose palette indices or colours changed and the window
// pixels made of them; a 16-bit window gets those pixels packed as they are written.
struct WindowPicture {
  PixelTarget Target;
  ShownArea Area;
  std::vector<Sample> Columns;  // one per shown column
  std::vector<Sample> Rows;     // one per shown row
  std::vector<std::uint16_t> WideRows;  // kScreenHeight rows of area.width * 4 bytes
  std::vector<std::uint8_t> PureRows;    // the same rounded, as window pixels: the rows shown
                                         // from one frame row
  std::vector<std::uint8_t> RowBytes;    // one shown row being made, as 32-bit pixels
  FramePixels ShownFrame{};
  ColourLookup ShownLookup{};
  bool Drawn = false;    // the buffer holds the whole picture of shownFrame and shownLookup
  bool Exposed = false;  // the window lost what it showed: every row is shown again
};

// Points the picture at a window buffer (a new or resized window); the next update redraws it all.
void RetargetPicture(WindowPicture& picture, const PixelTarget& target);
// The window lost its contents (exposed, mapped again): the next update shows every row again.
void MarkPictureExposed(WindowPicture& picture);
// Whether the buffer or the window lags behind this frame and palette.
bool PictureNeedsUpdate(const WindowPicture& picture, const FramePixels& frame,
                        const ColourLookup& lookup);
// Brings the buffer up to this frame and palette and returns the parts of window rows to show
// again, top to bottom and not overlapping: the whole window after a retarget or an exposure,
// otherwise only what is made from frame pixels that changed.
std::vector<RowSpan> UpdatePicture(WindowPicture& picture, const FramePixels& frame,
                                   const ColourLookup& lookup);
