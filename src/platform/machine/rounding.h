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
  // Adding 2^52 leaves no bits below the units, so the sum is rounded to a whole number the way
  // nearbyint rounds in the default mode (to nearest, halves to even: 2^52 is even); taking
  // 2^52 off again is exact. The same without a call into the maths library for every pixel.
  constexpr double kUnitsOnly = 4503599627370496.0;  // 2^52
  const double whole = value >= 0 ? (value + kUnitsOnly) - kUnitsOnly
                                  : (value - kUnitsOnly) + kUnitsOnly;
  return static_cast<int>(whole);
}
