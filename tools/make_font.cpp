// pathloom-make-font SOURCE OUT: turns the pixel-grid font source into a vector font file.
#include <fstream>
#include <iostream>
#include <string>

#include "font_source.h"
#include "platform/asset_file.h"
#include "platform/fatal_error.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: pathloom-make-font SOURCE OUT\n";
    return 2;
  }
  try {
    const std::string sourcePath = argv[1];
    const std::string outPath = argv[2];
    const auto source = ReadWholeFile(sourcePath);
    if (!source) throw FatalError(sourcePath + ": file not found");
    const std::string font = GenerateFontFile(*source, sourcePath);
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out << font;
    out.close();
    if (!out) throw FatalError(outPath + ": cannot be written");
  } catch (const FatalError& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  return 0;
}
