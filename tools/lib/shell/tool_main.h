// The frame the asset tools' mains share: their command line, their output files, and a failure
// reported under the tool's name.
#pragma once

#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/asset_file.h"  // WriteWholeFile, which every tool writes its output with

using ToolBody = std::function<void(const std::vector<std::string>& arguments)>;

// A tool's main, run as RunProgram runs every program's. usage is the tool's name and then one
// word for each argument it takes ("pathloom-make-font SOURCE OUT"). Given that many arguments
// and no option, runs body on them and returns 0, or, when body throws, prints
// "pathloom-make-font: message" to err and returns 1. Given any other number or an unknown
// option, says which on err with the usage and returns 2.
int RunTool(int argc, const char* const* argv, std::string_view usage, const ToolBody& body,
            std::ostream& err = std::cerr, std::ostream& out = std::cout);
