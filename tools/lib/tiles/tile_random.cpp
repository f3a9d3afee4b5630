// Repeatable randomness for the tile art (see tile_random.h).
#include "tiles/tile_random.h"

#include <initializer_list>

namespace {

std::uint32_t Hash(std::uint32_t seed, int a, int b, int c) {
  std::uint32_t h = seed * 0x9E3779B1u;
  // Mixed in one after another, so the order of the three values matters.
  for (int v : {a, b, c}) {
    h ^= static_cast<std::uint32_t>(v) + 0x7F4A7C15u + (h << 6) + (h >> 2);
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
  }
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

}  // namespace

double Random01(std::uint32_t seed, int a, int b, int c) {
  // Dividing by 2^32, one more than the largest hash, keeps the result below 1.
  return Hash(seed, a, b, c) / 4294967296.0;
}
