// pathloom-make-font SOURCE OUT: turns the pixel-grid font source into a vector font file.
#include <string>
#include <vector>

#include "font/font_source.h"
#include "platform/files/text_file.h"
#include "shell/tool_main.h"

int main(int argc, char** argv) {
  return RunTool(
      argc, argv, "pathloom-make-font SOURCE OUT", [](const std::vector<std::string>& arguments) {
        const std::string& source = arguments[0];
        WriteWholeFile(arguments[1], GenerateFontFile(OpenTextFile(source).Data, source));
      });
}
