// pathloom-make-sprites SRC_DIR OUT.bmp: builds the sprite sheet from its text pixel art.
#include <fstream>
#include <iostream>
#include <string>

#include "bmp_writer.h"
#include "platform/fatal_error.h"
#include "platform/screen_services.h"
#include "sprite_sheet.h"

namespace {

void WriteBinaryFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw FatalError(path + ": cannot write the file");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: pathloom-make-sprites SRC_DIR OUT.bmp\n";
    return 2;
  }
  try {
    // The colour table holds the default palette: the game copies its first 64 entries over the
    // display's, which must therefore stay the colours the rest of the game expects.
    const IndexedImage sheet = BuildSpriteSheet(std::string(argv[1]));
    WriteBinaryFile(argv[2], EncodeBmp(sheet, DefaultPalette(), 8, BmpCompression::None));
  } catch (const FatalError& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  return 0;
}
