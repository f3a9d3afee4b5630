// The game's pseudo-random generator: a 24-bit linear congruential sequence.
#include <cstring>

#include "platform/machine/screen_services.h"

namespace {
constexpr std::uint32_t kMask = 0xFFFFFF;
}

float RandomReal(ScreenServices& screen) {
  screen.RandomState = (screen.RandomState * 0xFD43FDu + 0xC39EC3u) & kMask;
  return static_cast<float>(screen.RandomState) / 16777216.0f;
}

void SeedRandom(ScreenServices& screen, double seed) {
  // Mix every bit of the seed's single-precision form, so clock readings a tick apart differ.
  const float value = static_cast<float>(seed);
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  screen.RandomState = ((bits ^ (bits >> 8) ^ (bits >> 24)) * 2654435761u >> 8) & kMask;
}
