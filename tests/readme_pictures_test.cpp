// The README's pictures of the game: docs/pictures/readme.script, run by pathloom-headless, draws
// each of them as committed, to the pixel, and the README shows every one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "headless_run.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kPictures = fs::path(PATHLOOM_SOURCE_DIR) / "docs" / "pictures";

// The names of the PNG files in a folder.
std::set<std::string> PngNames(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".png") names.insert(entry.path().filename().string());
  }
  return names;
}

// Where two pictures first differ, or "" when they are the same size, pixels and palette.
std::string FirstDifference(const PngImage& drawn, const PngImage& committed) {
  if (drawn.width != committed.width || drawn.height != committed.height) return "the size";
  if (drawn.palette != committed.palette) return "the palette";
  for (int y = 0; y < drawn.height; ++y) {
    for (int x = 0; x < drawn.width; ++x) {
      if (drawn.at(x, y) != committed.at(x, y)) {
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " +
               std::to_string(drawn.at(x, y)) + " drawn, " + std::to_string(committed.at(x, y)) +
               " committed";
      }
    }
  }
  return "";
}

}  // namespace

TEST(ReadmePictures, TheScriptDrawsEveryCommittedPictureAndTheReadmeShowsThem) {
  TempFolder folder;
  fs::copy_file(kPictures / "readme.script", folder.path() / "readme.script");
  const HeadlessRun run = RunInFolder(
      folder.path().string(),
      "'" PATHLOOM_HEADLESS "' --data '" + std::string(kAssetFolder) + "' readme.script");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::set<std::string> committed = PngNames(kPictures);
  ASSERT_EQ(PngNames(folder.path()), committed)
      << "docs/pictures/ holds the pictures its script draws, and no others";
  std::ifstream readmeFile(fs::path(PATHLOOM_SOURCE_DIR) / "README.md");
  std::stringstream readme;
  readme << readmeFile.rdbuf();
  for (const std::string& name : committed) {
    const PngImage drawn = ReadPng((folder.path() / name).string());
    ASSERT_NO_FATAL_FAILURE(ExpectGameScreenshot(drawn));
    EXPECT_EQ(FirstDifference(drawn, ReadPng((kPictures / name).string())), "")
        << name << " is not what docs/pictures/readme.script draws; draw it again with\n"
        << "  cd docs/pictures && ../../build/release/pathloom-headless --data ../../assets "
           "readme.script";
    EXPECT_NE(readme.str().find("docs/pictures/" + name), std::string::npos)
        << "the README does not show " << name;
  }
}
