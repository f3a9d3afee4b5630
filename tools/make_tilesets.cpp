// pathloom-make-tilesets SRC_DIR OUT_DIR: draws every scenario tile set from its description.
#include <fstream>
#include <iostream>
#include <string>

#include "platform/asset_file.h"
#include "platform/fatal_error.h"
#include "tile_art.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: pathloom-make-tilesets SRC_DIR OUT_DIR\n";
    return 2;
  }
  const std::string sourceDir = argv[1];
  const std::string outputDir = argv[2];
  try {
    for (const std::string& name : TileSetNames()) {
      const std::string source = sourceDir + "/" + name + ".txt";
      const auto description = ReadWholeFile(source);
      if (!description) throw FatalError(source + ": file not found");
      const std::string picture = MakeTileSetFile(source, *description);
      const std::string target = outputDir + "/" + name + ".txt";
      std::ofstream out(target, std::ios::binary);
      out << picture;
      out.close();
      if (!out) throw FatalError(target + ": cannot be written");
    }
  } catch (const FatalError& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  return 0;
}
