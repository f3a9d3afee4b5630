// Reading an X window dump (XWD), the form in which Xvfb keeps its screen in a file: what the
// window tests and the window benchmark look at.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// A screen's pixels as the X server holds them (8, 16, 24 or 32 bits each, widened to 32), row
// by row, and where red, green and blue are in them.
struct XwdImage {
  int Width = 0;
  int Height = 0;
  int BitsPerPixel = 0;
  std::uint32_t RedMask = 0;
  std::uint32_t GreenMask = 0;
  std::uint32_t BlueMask = 0;
  std::vector<std::uint32_t> Pixels;
  // The pixel at (x, y), which must lie inside.
  std::uint32_t At(int x, int y) const {
    return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
                  static_cast<std::size_t>(x)];
  }
};

// The largest width or height taken.
inline constexpr int kLargestXwdSide = 16384;

// Reads the bytes of an XWD file of Z pixmap form; throws FatalError naming what is wrong when
// they are not one (too short, another form, a size of 0 or over kLargestXwdSide).
XwdImage ParseXwd(std::string_view bytes);
