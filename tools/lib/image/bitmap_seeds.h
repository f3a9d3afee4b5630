// The seed files of the BMP loader's fuzzer, made with the BMP writer.
#pragma once

#include <string>
#include <vector>

struct SeedFile {
  std::string name;
  std::string bytes;
};

// Small files of every layout the loader draws: 4 and 8 bits, uncompressed (also top row first
// and large enough to be shrunk) and run-length encoded, with every escape.
std::vector<SeedFile> BitmapSeeds();
