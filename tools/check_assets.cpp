// pathloom-check-assets [FOLDER] [--sheet SCENARIO|all --out FILE.png]: checks every asset the
// game reads and, on request, renders tile-set contact sheets.
#include <iostream>
#include <string>
#include <vector>

#include "check/asset_check.h"
#include "platform/shell/command_line.h"

int main(int argc, char** argv) {
  return RunAssetChecker(ArgumentsOf(argc, argv), std::cout, std::cerr);
}
