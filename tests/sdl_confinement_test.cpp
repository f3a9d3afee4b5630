// SDL stays in one file: the window back end. Everything else builds and tests without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kSourceDir = PATHLOOM_SOURCE_DIR;
constexpr const char* kWindowBackEnd = "src/platform/sdl_backend.cpp";

bool IsSourceFile(const fs::path& path) {
  static const std::set<std::string> kExtensions = {".h", ".hpp", ".c", ".cc", ".cpp"};
  return kExtensions.count(path.extension().string()) != 0;
}

// An #include of any SDL header, in either spelling (<SDL.h>, "SDL2/SDL_video.h").
bool IncludesSdl(const fs::path& path) {
  static const std::regex kSdlInclude(R"(^\s*#\s*include\s*[<"](SDL2/)?SDL[A-Za-z0-9_]*\.h[>"])");
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, kSdlInclude)) return true;
  }
  return false;
}

}  // namespace

TEST(SdlConfinement, OnlyTheWindowBackEndIncludesSdl) {
  std::vector<std::string> including;
  for (const char* folder : {"src", "tests", "tools", "bench", "fuzz"}) {
    const fs::path root = fs::path(kSourceDir) / folder;
    if (!fs::exists(root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file() || !IsSourceFile(entry.path())) continue;
      if (IncludesSdl(entry.path())) {
        including.push_back(fs::relative(entry.path(), kSourceDir).generic_string());
      }
    }
  }
  std::sort(including.begin(), including.end());
  EXPECT_EQ(including, std::vector<std::string>{kWindowBackEnd});
}
