// Checking a typed custom-scenario name: which pictures are taken and what the player is told
// about the others, whatever the file system does.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/shown_pictures.h"
#include "game/tables.h"
#include "gfx/picture.h"
#include "screens/custom_scenario.h"
#include "temp_folder.h"
#include "test_assets.h"
#include "test_screen.h"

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
      // Two whole-screen fills repeated: a picture that would hold the game up for seconds.
      {"a picture of many fills", "mymap",
       [](const TempFolder& f) {
         std::string fills;
         for (int i = 0; i < 1000; ++i) fills += "P1,9P2,9";
         f.Write("pic/MyMap.txt", "<DTXT>+\n150,120\n\"" + fills + "\"\n" + std::string(119, '\n'));
       },
       "BAD PICTURE"},
      {"a picture of many long lines", "mymap",
       [](const TempFolder& f) {
         std::string row;
         for (int i = 0; i < 500; ++i) row += "r999l999";
         std::string picture = "<DTXT>+\n150,120\n";
         for (int y = 0; y < 120; ++y) picture += row + "\n";
         f.Write("pic/MyMap.txt", picture);
       },
       "BAD PICTURE"},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    c.place(folder);
    EXPECT_EQ(CheckCustomPicture(c.typed).Refusal, c.answer) << c.what;
  }
}

// The budget leaves every picture of the game, drawn as a custom one would be, a wide margin.
// The game's own pictures, the fixed ones and those the tile-set list offers, by the names the
// game asks for: files a player adds to assets/pic (a custom scenario, as the guide shows) are
// none of them.
TEST(CustomScenario, EveryPictureOfTheGameCostsAFractionOfTheBudget) {
  const fs::path assets = fs::path(PATHLOOM_SOURCE_DIR) / "assets";
  Tables tables;
  TextFile list = OpenTextFile((assets / "tileset.dat").string());
  ReadTileSet(tables, list);
  std::vector<std::string> names(kFixedPictures.begin(), kFixedPictures.end());
  for (std::size_t k = 1; k <= 8; ++k) names.push_back("pic/" + tables.ScenarioPicture[k]);
  const fs::path previous = fs::current_path();
  fs::current_path(assets);  // where the game looks its pictures up
  std::set<std::string> files;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string path = ResolvePicturePath(name);
    files.insert(path);
    TestGame t;
    t.game.DrawingBudget = kCustomPictureBudget;
    TextFile file = OpenTextFile(path);
    EXPECT_NO_THROW(DrawPictureFile(t.game, file, 45, 35));
    EXPECT_LT(kCustomPictureBudget - t.game.DrawingBudget, kCustomPictureBudget / 100);
  }
  fs::current_path(previous);
  EXPECT_EQ(files.size(), 14u);  // six fixed pictures and eight scenarios, each its own file
}

}  // namespace
