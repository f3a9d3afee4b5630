// Repeatable randomness for the tile art: a hash of the theme's seed and a position, so that the
// same description always draws the same picture.
#pragma once

#include <cstdint>

// A number from 0 up to 1 (1 excluded), fixed by the seed and the three position values.
double Random01(std::uint32_t seed, int a, int b, int c);
