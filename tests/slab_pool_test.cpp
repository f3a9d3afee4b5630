// The pool the HTTP layer keeps its connections in: blocks of several slabs apart and whole,
// freed in any order and taken again, and its mapped memory given back once they are free.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "server/slab_pool.h"

namespace {

// This process's mapped memory (VmSize) in kilobytes.
long MappedKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmSize:")) return std::stol(line.substr(7));
  }
  return -1;
}

}  // namespace

TEST(SlabPool, BlocksAreApartAndTheirSlabsGoBackOnceFree) {
  constexpr std::size_t kBytes = 1200;
  constexpr int kBlocks = 2000;  // some forty slabs
  SlabPool pool(kBytes);
  const long before = MappedKilobytes();
  std::mt19937 random(7);
  for (int round = 0; round < 2; ++round) {
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < kBlocks; ++i) {
      blocks.push_back(static_cast<unsigned char*>(pool.Allocate()));
      std::memset(blocks.back(), i % 251, kBytes);
    }
    std::vector<unsigned char*> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 1; i < sorted.size(); ++i) EXPECT_GE(sorted[i] - sorted[i - 1], static_cast<long>(kBytes));
    for (int i = 0; i < kBlocks; ++i) {
      const auto* block = blocks[static_cast<std::size_t>(i)];
      EXPECT_TRUE(std::all_of(block, block + kBytes, [&](unsigned char c) { return c == i % 251; })) << i;
    }
    EXPECT_GT(MappedKilobytes() - before, kBlocks * static_cast<long>(kBytes) / 1024);
    std::shuffle(blocks.begin(), blocks.end(), random);
    for (unsigned char* block : blocks) pool.Free(block);
    EXPECT_LE(MappedKilobytes() - before, 64) << "at most one slab kept";
  }
}
