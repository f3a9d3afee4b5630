// Replays a fuzz harness's committed findings and its seeds through the harness's own entry
// point; built once per harness in fuzz/, with PATHLOOM_FUZZ_HARNESS naming it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "temp_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

const fs::path kFuzzFolder = fs::path(PATHLOOM_SOURCE_DIR) / "fuzz";

// The files of a folder in name order, none when it does not exist.
std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Runs in a child process: a harness check that aborts, an escaping exception or a sanitizer
// report (a leak is reported at exit) ends it with another status than 0.
[[noreturn]] void FeedAndExit(const std::string& bytes) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  std::exit(0);
}

void ReplayEach(const std::vector<fs::path>& files) {
  for (const fs::path& file : files) {
    const std::string bytes = FileBytes(file);
    EXPECT_EXIT(FeedAndExit(bytes), testing::ExitedWithCode(0), "")
        << file.lexically_relative(PATHLOOM_SOURCE_DIR).string() << " fails the "
        << PATHLOOM_FUZZ_HARNESS << " harness";
  }
}

}  // namespace

// The findings first: they are why this test exists. The seeds come after, so the test also
// fails when the harness's seed folder has gone missing.
TEST(FuzzRegressions, FindingsAndSeedsPass) {
  ReplayEach(FilesIn(kFuzzFolder / "regressions" / PATHLOOM_FUZZ_HARNESS));
  const std::vector<fs::path> seeds = FilesIn(kFuzzFolder / "corpus" / PATHLOOM_FUZZ_HARNESS);
  EXPECT_FALSE(seeds.empty()) << "no seeds in fuzz/corpus/" << PATHLOOM_FUZZ_HARNESS;
  ReplayEach(seeds);
}
