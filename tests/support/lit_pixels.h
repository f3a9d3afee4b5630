// The lit pixels of a screen, for tests that compare what was drawn with what should be.
#pragma once

#include <set>
#include <utility>

#include "platform/machine/screen_services.h"

using PixelSet = std::set<std::pair<int, int>>;  // (x, y)

// Every pixel whose colour is not 0.
inline PixelSet LitPixels(const ScreenServices& screen) {
  PixelSet lit;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (screen.Frame[static_cast<std::size_t>(y * kScreenWidth + x)] != 0) lit.insert({x, y});
    }
  }
  return lit;
}
