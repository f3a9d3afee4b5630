// The installation: `cmake --install` into a prefix of the test's own, its launcher started from
// there, and from the folder it was moved to through a link, finding the game and its assets.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "headless_run.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Down to EXIT GAME and ENTER: the window game ends by itself, with status 0.
constexpr char kExitGame[] =
    "wait 1\nkey DOWN\nwait 0.2\nkey DOWN\nwait 0.2\nkey DOWN\nwait 0.2\nkey ENTER\nwait 5\n";

}  // namespace

TEST(Install, TheLauncherFindsTheGameWhereverItWasInstalled) {
  TempFolder scratch;
  const fs::path prefix = scratch.path() / "prefix";
  const HeadlessRun install =
      RunInFolder(scratch.path().string(), "'" PATHLOOM_CMAKE "' --install '" PATHLOOM_BUILD_DIR
                                           "' --prefix '" + prefix.string() + "'");
  ASSERT_EQ(install.status, 0) << install.err;
  ASSERT_TRUE(fs::is_regular_file(prefix / "bin/pathloom"));
  scratch.Write("start/exit.script", kExitGame);
  const HeadlessRun version =
      RunInFolder(scratch.path().string(), "'" + (prefix / "bin/pathloom").string() + "' --version");
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out, "pathloom " PATHLOOM_VERSION "\n");
  // The installation moved, and its launcher started through a link from a folder without
  // assets: the game plays on the installed ones and keeps its table in the player's data folder.
  const fs::path moved = scratch.path() / "moved";
  fs::rename(prefix, moved);
  const fs::path link = scratch.path() / "links/pathloom";
  fs::create_directories(link.parent_path());
  fs::create_symlink(moved / "bin/pathloom", link);
  const fs::path home = scratch.path() / "home";
  const HeadlessRun game = RunInFolder(
      (scratch.path() / "start").string(),
      "env -u XDG_DATA_HOME HOME='" + home.string() + "' SDL_VIDEODRIVER=dummy '" + link.string() +
          "' --replay exit.script");
  EXPECT_EQ(game.status, 0) << game.err;
  EXPECT_EQ(game.err, "");
  EXPECT_TRUE(fs::is_directory(home / ".local/share/pathloom"));
}
