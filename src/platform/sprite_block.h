// A captured screen rectangle with a fixed capacity chosen by its owner.
#pragma once

#include <cstdint>
#include <vector>

struct SpriteBlock {
  SpriteBlock() = default;
  explicit SpriteBlock(int capacityPixels) : capacity(capacityPixels) {
    pixels.reserve(static_cast<std::size_t>(capacityPixels));
  }

  int capacity = 0;  // the most pixels a capture may hold
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // colour indices, row by row
};
