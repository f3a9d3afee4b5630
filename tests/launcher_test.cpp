// The installed launcher (packaging/pathloom.in) run by the shell, with a stand-in for the game
// that prints the arguments it is given: where it keeps the top ten for each environment a
// desktop or a service may start it in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "headless_run.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The launcher as installed, with the game and its asset folder beside it: game, a stand-in
// that prints its arguments, and assets.
std::string LauncherText() {
  std::ifstream in(fs::path(PATHLOOM_SOURCE_DIR) / "packaging" / "pathloom.in");
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  using Substitution = std::pair<std::string, std::string>;
  for (const auto& [name, value] : {Substitution{"@PATHLOOM_GAME_FROM_LAUNCHER@", "game"},
                                    Substitution{"@PATHLOOM_ASSETS_FROM_LAUNCHER@", "assets"}}) {
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name)) {
      text.replace(at, name.size(), value);
    }
  }
  return text;
}

// Every entry below folder, as paths relative to it.
std::string EntriesBelow(const fs::path& folder) {
  std::string entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    entries += fs::relative(entry.path(), folder).string() + " ";
  }
  return entries;
}

}  // namespace

TEST(Launcher, KeepsTheTopTenInTheDataFolderTheEnvironmentNamesAndNowhereElse) {
  const std::string noPlace =
      "pathloom: neither HOME nor XDG_DATA_HOME names a folder to keep the top ten in; it lasts "
      "for this run only\n";
  const struct {
    const char* what;
    std::string environment;  // relative paths are below the test's folder
    std::string scores;       // where --scores points, below the folder; "" for no --scores
    std::string err;
  } cases[] = {
      {"HOME alone", "HOME=@/home", "home/.local/share/pathloom/scores.txt", ""},
      {"XDG_DATA_HOME", "HOME=@/home XDG_DATA_HOME=@/data", "data/pathloom/scores.txt", ""},
      {"XDG_DATA_HOME empty", "HOME=@/home XDG_DATA_HOME=", "home/.local/share/pathloom/scores.txt",
       ""},
      {"XDG_DATA_HOME relative", "HOME=@/home XDG_DATA_HOME=data",
       "home/.local/share/pathloom/scores.txt", ""},
      {"no HOME", "", "", noPlace},
      {"HOME empty", "HOME=", "", noPlace},
      {"HOME relative", "HOME=home", "", noPlace},
      {"no HOME, XDG_DATA_HOME relative", "XDG_DATA_HOME=data", "", noPlace},
      {"no HOME, XDG_DATA_HOME absolute", "XDG_DATA_HOME=@/data", "data/pathloom/scores.txt", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string root = folder.path().string();
    folder.Write("launcher", LauncherText());
    folder.Write("game", "#!/bin/sh\necho \"$@\"\n");
    fs::permissions(folder.path() / "game", fs::perms::owner_all);
    fs::create_directory(folder.path() / "start");
    std::string environment = c.environment;
    for (std::size_t at = environment.find('@'); at != std::string::npos;
         at = environment.find('@')) {
      environment.replace(at, 1, root);
    }
    const HeadlessRun run = RunInFolder((folder.path() / "start").string(),
                                        "env -i PATH=/usr/bin:/bin " + environment +
                                            " sh ../launcher --extra");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, c.err);
    const std::string scores = c.scores.empty() ? "" : "--scores " + root + "/" + c.scores + " ";
    EXPECT_EQ(run.out, "--data " + root + "/assets " + scores + "--extra\n");
    // The folder of the table is made, and nothing else: nothing where the game was started.
    const std::string made = c.scores.empty() ? "" : fs::path(c.scores).parent_path().string();
    std::string expected = "launcher game start ";
    if (!made.empty()) {
      for (fs::path part = made; !part.empty(); part = part.parent_path()) {
        expected = part.string() + " " + expected;
      }
    }
    std::string got = EntriesBelow(folder.path());
    EXPECT_EQ(got.size(), expected.size()) << got;
    for (std::size_t start = 0, end; (end = expected.find(' ', start)) != std::string::npos;
         start = end + 1) {
      EXPECT_NE(got.find(expected.substr(start, end - start) + " "), std::string::npos)
          << expected.substr(start, end - start) << " in " << got;
    }
  }
}
