// pathloom-check-assets [FOLDER] [--sheet SCENARIO|all --out FILE.png]: checks every asset the
// game reads and, on request, renders tile-set contact sheets.
#include <iostream>
#include <string>
#include <vector>

#include "asset_check.h"
#include "platform/shell/closed_pipe.h"

int main(int argc, char** argv) {
  KeepGoingOnClosedPipes();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return RunAssetChecker(arguments, std::cout, std::cerr);
}
