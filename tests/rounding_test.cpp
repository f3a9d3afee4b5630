// The game's one rounding: nearest whole number with halves to even, as nearbyint gives it in
// the default rounding mode, saturating beyond the int range and 0 for NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "platform/machine/rounding.h"

TEST(RoundHalfEven, AgreesWithNearbyintAndSaturates) {
  const struct { double value; int rounded; } cases[] = {
      {0.0, 0}, {-0.0, 0}, {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
      {0.49999999999999994, 0}, {-0.49999999999999994, 0}, {1e-300, 0}, {-1e-300, 0},
      {2.4999999999999996, 2}, {2.5000000000000004, 3}, {123456.5, 123456}, {-123457.5, -123458},
      {2147483646.5, 2147483646}, {-2147483646.5, -2147483646}, {2147483646.7, 2147483647},
      {2147483647.0, std::numeric_limits<int>::max()}, {1e300, std::numeric_limits<int>::max()},
      {-2147483647.0, std::numeric_limits<int>::min() + 1},
      {-std::numeric_limits<double>::infinity(), std::numeric_limits<int>::min() + 1},
      {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
  // Reals of every size the game meets, and exact halves, against the library's rounding.
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> exponent(-20.0, 30.9);
  for (int i = 0; i < 200000; ++i) {
    const double magnitude = std::pow(2.0, exponent(random));
    const double value = (i % 2 == 0 ? 1 : -1) *
                         (i % 3 == 0 ? std::floor(magnitude) + 0.5 : magnitude);
    ASSERT_EQ(RoundHalfEven(value), static_cast<int>(std::nearbyint(value))) << value;
  }
}
