// The project's own source files that contain a line of some form: for the tests that keep a
// platform's headers in one file.
#pragma once

#include <regex>
#include <string>
#include <vector>

// The source files (.h, .hpp, .c, .cc, .cpp) under src, tests, tools, bench and fuzz with a
// line that matches, as sorted paths from the top of the repository.
std::vector<std::string> SourceFilesWithLine(const std::regex& line);
