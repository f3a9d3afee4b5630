// pathloom-make-pictures SRC_DIR OUT_DIR: draws the fixed pictures from their descriptions.
#include <string>
#include <vector>

#include "pictures/fixed_pictures.h"
#include "shell/tool_main.h"

int main(int argc, char** argv) {
  return RunTool(argc, argv, "pathloom-make-pictures SRC_DIR OUT_DIR",
                 [](const std::vector<std::string>& arguments) {
                   WriteFixedPictures(BuildFixedPictures(arguments[0]), arguments[1]);
                 });
}
