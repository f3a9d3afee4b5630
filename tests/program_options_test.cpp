// Every program's command line, run for real from a folder of its own: --help, --version, an
// unknown option, and the games finding their assets with and without --data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "fatal_message.h"
#include "headless_run.h"
#include "platform/shell/data_folder.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The programs run in temporary folders, so the source folder has to be an absolute path. The
// macro must be a string literal, as it is joined to "/assets" at compile time.
const std::string kAssets = PATHLOOM_SOURCE_DIR "/assets";

// Each program built, by name: "name=path|name=path|" as the build hands it over.
std::map<std::string, std::string> Programs() {
  std::map<std::string, std::string> programs;
  std::istringstream list(PATHLOOM_PROGRAM_FILES);
  // The closing '|' adds no empty entry, since getline stops once nothing is left: "a=/x|b=/y|"
  // gives two programs.
  for (std::string entry; std::getline(list, entry, '|');) {
    const std::size_t equals = entry.find('=');
    // The split is at the first '=', so a path may itself contain one.
    programs[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  return programs;
}

// A program that was not built makes at() throw, so tests of an optional program look it up first.
// The quotes keep a path with spaces in one piece; arguments are passed as they are, so callers
// quote their own.
HeadlessRun RunProgram(const TempFolder& folder, const std::string& program, const std::string& arguments) {
  return RunInFolder(folder.path().string(), "'" + Programs().at(program) + "' " + arguments);
}

}  // namespace

TEST(ProgramOptions, EveryProgramAnswersHelpAndVersionAndRefusesAnUnknownOption) {
  const auto programs = Programs();
  // Without this an empty or shortened list would let the loop below pass with little or nothing
  // checked.
  ASSERT_GE(programs.size(), 8u);  // the two games, the checker and the asset generators
  TempFolder elsewhere;
  for (const auto& [name, path] : programs) {
    SCOPED_TRACE(name);
    const HeadlessRun help = RunProgram(elsewhere, name, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("usage: " + name)) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
    const HeadlessRun version = RunProgram(elsewhere, name, "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, name + " " PATHLOOM_VERSION "\n");
    EXPECT_EQ(version.err, "");
    const HeadlessRun unknown = RunProgram(elsewhere, name, "--no-such-option");
    // Status 2 marks a wrong command line, with the usage on standard error and nothing on
    // standard output. A data folder that cannot be used gives status 1 instead, as the tests
    // below expect.
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_TRUE(unknown.err.starts_with("usage: " + name)) << unknown.err;
  }
}

TEST(ProgramOptions, TheReadmeGivesEveryCommandLineAndTheClocksRangeAsTheHelpDoes) {
  std::ifstream readme(PATHLOOM_SOURCE_DIR "/README.md");
  // A README that cannot be opened gives an empty text, which then fails at the row count.
  const std::string text{std::istreambuf_iterator<char>(readme), std::istreambuf_iterator<char>()};
  TempFolder elsewhere;
  auto helpOf = [&](const std::string& name) { return RunProgram(elsewhere, name, "--help").out; };
  // The table of command lines, a row each: | `NAME` | `NAME OPTIONS` ..., a | in it written \|.
  static const std::regex kRow(R"re(\| `([a-z-]+)` \| `([^`]+)`)re");
  int rows = 0;
  for (std::sregex_iterator row(text.begin(), text.end(), kRow), end; row != end; ++row) {
    const std::string name = (*row)[1];
    // Rows of the same shape that name something other than a built program are passed over and
    // not counted.
    if (Programs().count(name) == 0) continue;
    ++rows;
    // A bar inside a table cell is escaped, so "a\|b" in the README has to become "a|b" before it
    // can equal the help.
    const std::string line = std::regex_replace((*row)[2].str(), std::regex(R"(\\\|)"), "|");
    const std::string help = helpOf(name);
    EXPECT_EQ("usage: " + line, help.substr(0, help.find('\n'))) << name;
  }
  // The loop checks only rows it finds; the count is what notices a program with no row.
  EXPECT_EQ(rows, static_cast<int>(Programs().size()));
  // The headless runner's own section opens with the same command line, and gives the range of
  // --clock that the help gives and a wrong --clock is told.
  const std::string help = helpOf("pathloom-headless");
  // The 7 is the length of "usage: ", taken off the front and also off the length, which leaves
  // the rest of the first line without its newline.
  const std::string usage = help.substr(7, help.find('\n') - 7);
  EXPECT_NE(text.find("### pathloom-headless\n\n`" + usage + "`"), std::string::npos) << usage;
  std::smatch range;
  // The group captures the range as the README words it, and the same words are then sought in the
  // help and in the error. It has to be an ASSERT, because range[1] means nothing without a match.
  ASSERT_TRUE(std::regex_search(text, range, std::regex(R"(`--clock` is the time of day at start, (0 to [0-9.]+))")));
  EXPECT_NE(help.find(range[1].str()), std::string::npos) << help;
  TempFolder start;
  start.Write("run.script", "wait 1\n");
  // 86400 is a whole day, just past the range. The script exists, so the clock is the only thing
  // wrong with this command line.
  EXPECT_NE(RunProgram(start, "pathloom-headless", "--clock 86400 run.script").err.find(range[1].str()),
            std::string::npos);
}

TEST(ProgramOptions, TheHeadlessGameFindsItsAssetsAndWritesWhereItWasStarted) {
  TempFolder empty;  // exists, holds no assets
  // The cases separate three outcomes: a --data that is no folder is refused by name, a real
  // folder without assets is entered and fails at the first missing file, and without --data the
  // program searches for a folder itself.
  const struct {
    const char* what;
    std::string data;  // the --data argument, none when empty
    bool copyOfAssetsWithoutTitle;  // start in a copy of the assets that lacks the title
    int status;
    std::string err;  // how standard error starts
  } cases[] = {
      {"no --data, started elsewhere: the source tree's assets", "", false, 0, ""},
      {"--data naming the assets", kAssets, false, 0, ""},
      {"--data relative to the starting folder", "RELATIVE", false, 0, ""},
      {"--data naming no folder", "/nonexistent/assets", false, 1,
       "pathloom-headless: --data /nonexistent/assets: no such folder (No such file or "
       "directory)\n"},
      {"--data naming a file", kAssets + "/HAETTEN.FNT", false, 1,
       "pathloom-headless: --data " + kAssets + "/HAETTEN.FNT: not a folder (Not a directory)\n"},
      {"--data naming a folder without assets", empty.path().string(), false, 1,
       "HAETTEN.FNT: file not found"},
      {"started in a folder of assets: that folder, not the known one", "", true, 1,
       "pic/TITLE.TXT: file not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder start;
    // The output names are relative, so they show that files land in the starting folder even when
    // the assets are read from another one.
    start.Write("run.script", "wait 1\nstate state.txt\nshot shot.png\n");
    if (c.copyOfAssetsWithoutTitle) {
      fs::copy(kAssets, start.path(), fs::copy_options::recursive);
      // The rest of the copy still passes as a data folder, so the run must stop at the missing
      // title. Had the program gone on to the source tree's assets, it would have ended with
      // status 0.
      fs::remove(start.path() / "pic/TITLE.TXT");
    }
    // "RELATIVE" is a marker, not a path: the real value depends on the starting folder, which is
    // new for each case.
    std::string data = c.data == "RELATIVE" ? fs::relative(kAssets, start.path()).string() : c.data;
    const HeadlessRun run =
        RunProgram(start, "pathloom-headless", (data.empty() ? "" : "--data '" + data + "' ") + "run.script");
    EXPECT_EQ(run.status, c.status) << run.err;
    // For the cases that succeed the expected start is empty and matches anything, so standard
    // error is not checked there.
    EXPECT_TRUE(run.err.starts_with(c.err)) << run.err;
    if (c.status == 0) {
      EXPECT_EQ(ReadState((start.path() / "state.txt").string()).at("MenuChoice"), "1");
      ExpectGameScreenshot(ReadPng((start.path() / "shot.png").string()));
    }
  }
}

TEST(ProgramOptions, TheWindowGameRefusesAMissingDataFolderBeforeOpeningAWindow) {
  const auto programs = Programs();
  // The windowed program is an optional part of the build, so its absence skips the test instead
  // of failing it.
  if (programs.count("pathloom") == 0) GTEST_SKIP() << "built without the window";
  TempFolder elsewhere;
  const HeadlessRun run = RunProgram(elsewhere, "pathloom", "--data /nonexistent/assets");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "pathloom: --data /nonexistent/assets: no such folder (No such file or directory)\n");
  // A stray word is a usage error, hence 2, where the missing folder above gave 1.
  EXPECT_EQ(RunProgram(elsewhere, "pathloom", "extra").status, 2);
}

TEST(ProgramOptions, TheWindowGameTakesAClockOnlyForARecordingAndOnlyWithinADay) {
  const auto programs = Programs();
  if (programs.count("pathloom") == 0) GTEST_SKIP() << "built without the window";
  TempFolder elsewhere;
  struct Case {
    const char* arguments;
    const char* message;  // before the usage, when there is one
  };
  // The first two cases give a valid clock without --record and get the usage alone. The last two
  // do record, but with a value that is out of range or no number, and a line quoting that value
  // comes before the usage.
  const Case cases[] = {
      {"--clock 30000", ""},
      {"--replay a.script --clock 30000", ""},
      {"--record a.script --clock 86400",
       "pathloom: --clock needs seconds from 0 to 86399.999999, got '86400'\n"},
      {"--record a.script --clock soon",
       "pathloom: --clock needs seconds from 0 to 86399.999999, got 'soon'\n"},
  };
  for (const Case& wrong : cases) {
    SCOPED_TRACE(wrong.arguments);
    const HeadlessRun run = RunProgram(elsewhere, "pathloom", wrong.arguments);
    EXPECT_EQ(run.status, 2);
    // With an empty message this requires the usage to be the very first thing on standard error.
    EXPECT_TRUE(run.err.starts_with(std::string(wrong.message) + "usage: pathloom")) << run.err;
    // The command line must be refused before the recording is created, so that a mistyped option
    // leaves no file behind.
    EXPECT_FALSE(fs::exists(elsewhere.path() / "a.script"));
  }
}

TEST(DataFolder, TheCurrentFolderComesFirstThenTheKnownOnesAndNoneIsNamedInFull) {
  TempFolder current;
  current.Write("a/readme.txt", "");
  current.Write("b/HAETTEN.FNT", "");  // the font alone is not enough
  current.Write("c/HAETTEN.FNT", "");
  current.Write("c/tileset.dat", "");
  // Taken from the system rather than from the TempFolder, so that it is spelt the way
  // current_path() reports it later, even where the temporary folder is reached through a link.
  const fs::path here = fs::current_path();
  // Folder a holds neither file and is passed over; c holds both and becomes the current folder of
  // the whole test process.
  EnterDataFolder("game", std::nullopt, {here / "a", here / "c"});
  EXPECT_EQ(fs::current_path(), here / "c");

  fs::current_path(here / "c");
  // The only known folder offered has no assets, so this succeeds only if the current folder is
  // tried first.
  EnterDataFolder("game", std::nullopt, {here / "a"});
  EXPECT_EQ(fs::current_path(), here / "c") << "the current folder holds the assets";

  // Back to the parent, which holds neither file itself; from c the search would succeed at once.
  fs::current_path(here);
  // Folder b has the font but no tileset.dat and must not be accepted. The message lists the
  // folders in the order they were tried, the current one first.
  EXPECT_EQ(FatalMessage([&] { EnterDataFolder("game", std::nullopt, {here / "a", here / "b"}); }),
            "game: no game assets (HAETTEN.FNT and tileset.dat) in " + here.string() + ", " +
                (here / "a").string() + ", " + (here / "b").string() +
                "; name their folder with --data DIR");
}

TEST(DataFolder, TheBuildKnowsTheSourceTreesAssets) {
  const std::vector<fs::path> known = KnownDataFolders();
  ASSERT_FALSE(known.empty());
  // The source tree comes last, so any other known folder is tried before it.
  EXPECT_EQ(known.back(), fs::path(kAssets));
  EXPECT_TRUE(HoldsGameAssets(known.back()));
}
