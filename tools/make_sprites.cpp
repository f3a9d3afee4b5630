// pathloom-make-sprites SRC_DIR OUT.bmp: builds the sprite sheet from its text pixel art.
#include <string>
#include <vector>

#include "image/bmp_writer.h"
#include "platform/machine/screen_services.h"
#include "pictures/sprite_sheet.h"
#include "shell/tool_main.h"

int main(int argc, char** argv) {
  return RunTool(argc, argv, "pathloom-make-sprites SRC_DIR OUT.bmp",
                 [](const std::vector<std::string>& arguments) {
                   // The colour table holds the default palette: the game copies its first 64
                   // entries over the display's, which must therefore stay the colours the rest
                   // of the game expects.
                   const IndexedImage sheet = BuildSpriteSheet(arguments[0]);
                   WriteWholeFile(arguments[1],
                                  EncodeBmp(sheet, DefaultPalette(), 8, BmpCompression::None));
                 });
}
