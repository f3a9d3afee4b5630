// A captured screen rectangle with a fixed capacity chosen by its owner.
#pragma once

#include <cstdint>
#include <vector>

struct SpriteBlock {
  SpriteBlock() = default;
  explicit SpriteBlock(int capacityPixels) : Capacity(capacityPixels) {
    Pixels.reserve(static_cast<std::size_t>(capacityPixels));
  }

  int Capacity = 0;  // the most pixels a capture may hold
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Pixels;  // colour indices, row by row
};
