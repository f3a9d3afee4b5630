// pathloom-make-pictures SRC_DIR OUT_DIR: draws the fixed pictures from their descriptions.
#include <iostream>
#include <string>

#include "fixed_pictures.h"
#include "platform/fatal_error.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: pathloom-make-pictures SRC_DIR OUT_DIR\n";
    return 2;
  }
  try {
    WriteFixedPictures(BuildFixedPictures(argv[1]), argv[2]);
  } catch (const FatalError& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  return 0;
}
