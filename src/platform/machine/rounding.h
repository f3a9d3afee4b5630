// The one real-to-whole conversion of the game: nearest whole number, halves to the even neighbour.
#pragma once

#include <cmath>
#include <limits>

// 2.5 -> 2, 3.5 -> 4, -2.5 -> -2. Values beyond the int range saturate and NaN gives 0, so a
// number read from a hostile file can never turn into undefined behaviour.
inline int RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLimit = 2147483647.0;
  if (value >= kLimit) return std::numeric_limits<int>::max();
  if (value <= -kLimit) return std::numeric_limits<int>::min() + 1;
  return static_cast<int>(std::nearbyint(value));  // the default rounding mode is to-nearest-even
}
