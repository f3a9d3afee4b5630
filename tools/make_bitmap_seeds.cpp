// pathloom-make-bitmap-seeds FOLDER: writes the seed files of the BMP loader's fuzzer.
#include <string>
#include <vector>

#include "image/bitmap_seeds.h"
#include "shell/tool_main.h"

int main(int argc, char** argv) {
  return RunTool(argc, argv, "pathloom-make-bitmap-seeds FOLDER",
                 [](const std::vector<std::string>& arguments) {
                   for (const SeedFile& seed : BitmapSeeds()) {
                     WriteWholeFile(arguments[0] + "/" + seed.name, seed.bytes);
                   }
                 });
}
