// pathloom-make-tilesets SRC_DIR OUT_DIR: draws every scenario tile set from its description.
#include <string>
#include <vector>

#include "platform/files/text_file.h"
#include "tiles/tile_art.h"
#include "shell/tool_main.h"

// Turns each named description in SRC_DIR into a tile-set file of the same name in OUT_DIR; a
// FatalError ends the loop, so later sets are not drawn.
int main(int argc, char** argv) {
  return RunTool(argc, argv, "pathloom-make-tilesets SRC_DIR OUT_DIR",
                 [](const std::vector<std::string>& arguments) {
                   for (const std::string& name : TileSetNames()) {
                     // Both arguments exist here: RunTool requires the two that the usage names.
                     const std::string source = arguments[0] + "/" + name + ".txt";
                     WriteWholeFile(arguments[1] + "/" + name + ".txt",
                                    MakeTileSetFile(source, OpenTextFile(source).Data));
                   }
                 });
}
