// Checking a typed custom-scenario name: which pictures are taken and what the player is told
// about the others, whatever the file system does.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "screens/custom_scenario.h"
#include "temp_folder.h"
#include "test_assets.h"

namespace {

namespace fs = std::filesystem;

TEST(CustomScenario, OnlyAPictureThatOpensReadsAndDrawsIsTaken) {
  const struct {
    const char* what;
    std::string typed;
    std::function<void(const TempFolder&)> place;  // puts pic/MyMap.txt (or not) in the folder
    std::string answer;
  } cases[] = {
      {"a sound picture", "mymap",
       [](const TempFolder& f) { f.Write("pic/MyMap.txt", SolidPictureText(150, 120, 5)); }, ""},
      {"no picture", "mymap", [](const TempFolder&) {}, "NOT FOUND"},
      {"a name with a folder in it", "../MyMap",
       [](const TempFolder& f) { f.Write("pic/MyMap.txt", SolidPictureText(150, 120, 5)); },
       "BAD NAME"},
      {"a folder where the picture should be", "mymap",
       [](const TempFolder& f) { fs::create_directories(f.path() / "pic/MyMap.txt"); },
       "NOT FOUND"},
      // The kernel answers a read of this process's own memory at offset 0 with an I/O error.
      {"a picture that opens but fails when read", "mymap",
       [](const TempFolder& f) {
         fs::create_directories(f.path() / "pic");
         fs::create_symlink("/proc/self/mem", f.path() / "pic/MyMap.txt");
       },
       "BAD PICTURE"},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    c.place(folder);
    EXPECT_EQ(CheckCustomPicture(c.typed).refusal, c.answer) << c.what;
  }
}

}  // namespace
