// A scratch working folder for tests that read files (see temp_folder.h).
#include "temp_folder.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {
// Gives a test a fresh working directory and restores the old one afterwards. The process id and
// this counter keep the names of live folders apart. The working directory belongs to the whole
// process, so nested folders have to end in the reverse order of their making.
std::atomic<int> counter{0};
}

TempFolder::TempFolder() {
  previous_ = std::filesystem::current_path();
  path_ = std::filesystem::temp_directory_path() /
          ("pathloom-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // An earlier process with the same id may have left a folder of this name.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
  std::filesystem::current_path(path_);
}

TempFolder::~TempFolder() {
  std::error_code error;
  // Leaves the folder before deleting it; the error_code forms keep the destructor from throwing.
  std::filesystem::current_path(previous_, error);
  std::filesystem::remove_all(path_, error);
}

void TempFolder::Write(const std::string& relativePath, const std::string& contents) const {
  const auto file = path_ / relativePath;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << contents;
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
