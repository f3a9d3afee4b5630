// pathloom-make-bitmap-seeds FOLDER: writes the seed files of the BMP loader's fuzzer.
#include <fstream>
#include <iostream>
#include <string>

#include "bitmap_seeds.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: pathloom-make-bitmap-seeds FOLDER\n";
    return 2;
  }
  for (const SeedFile& seed : BitmapSeeds()) {
    const std::string path = std::string(argv[1]) + "/" + seed.name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(seed.bytes.data(), static_cast<std::streamsize>(seed.bytes.size()));
    out.close();
    if (!out) {
      std::cerr << path << ": cannot be written\n";
      return 1;
    }
  }
  return 0;
}
