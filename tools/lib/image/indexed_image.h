// An image of palette indices, the common currency of the asset tools.
#pragma once

#include <cstdint>
#include <vector>

struct IndexedImage {
  IndexedImage() = default;
  IndexedImage(int w, int h, std::uint8_t fill = 0)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row by row, top row first

  std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};
