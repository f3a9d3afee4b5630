// Where the build put each of its programs, for the tests that run every one of them.
#pragma once

#include <cstddef>
#include <map>
#include <sstream>
#include <string>

// Each program built, by name: read from "name=path|name=path|" as the build hands it over in
// PATHLOOM_PROGRAM_FILES (defined only for the tests that run every program).
inline std::map<std::string, std::string> Programs() {
  std::map<std::string, std::string> programs;
  std::istringstream list(PATHLOOM_PROGRAM_FILES);
  for (std::string entry; std::getline(list, entry, '|');) {
    const std::size_t equals = entry.find('=');
    programs[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  return programs;
}
