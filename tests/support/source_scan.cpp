// The project's own source files that contain a line of some form.
#include "source_scan.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;

// Searches the project's own tree for source files with a line that matches a pattern.
// SourceFilesWithLine walks five fixed folders below PATHLOOM_SOURCE_DIR, picks files by extension
// here, and has HasLine read each one up to its first match.
bool IsSourceFile(const fs::path& path) {
  static const std::set<std::string> kExtensions = {".h", ".hpp", ".c", ".cc", ".cpp"};
  return kExtensions.count(path.extension().string()) != 0;
}

// The pattern may match any part of a line. A file that cannot be opened gives no lines and counts
// as not matching.
bool HasLine(const fs::path& path, const std::regex& pattern) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, pattern)) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> SourceFilesWithLine(const std::regex& line) {
  const fs::path top = PATHLOOM_SOURCE_DIR;
  std::vector<std::string> found;
  for (const char* folder : {"src", "tests", "tools", "bench", "fuzz"}) {
    const fs::path root = top / folder;
    // The iterator throws on a folder that does not exist.
    if (!fs::exists(root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file() || !IsSourceFile(entry.path())) continue;
      if (HasLine(entry.path(), line)) {
        found.push_back(fs::relative(entry.path(), top).generic_string());
      }
    }
  }
  // Directory order is unspecified; sorting lets tests compare the result with a fixed list.
  std::sort(found.begin(), found.end());
  return found;
}
