// Every program's command line, run for real from a folder of its own: --help, --version, the
// command lines each refuses and why, and the games finding their assets with and without --data.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
#include "program_files.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kAssets = PATHLOOM_SOURCE_DIR "/assets";

// Runs the program with the temporary folder as its working folder. Only the program's path is
// quoted here: the arguments go in as they are, so one string can hold several options, and a path
// that may contain spaces must bring its own quotes. An unknown program name makes at() throw.
HeadlessRun RunProgram(const TempFolder& folder, const std::string& program, const std::string& arguments) {
  return RunInFolder(folder.path().string(), "'" + Programs().at(program) + "' " + arguments);
}

}  // namespace

TEST(ProgramOptions, EveryProgramAnswersHelpAndVersionAndRefusesAnUnknownOption) {
  const auto programs = Programs();
  // Stops a short or empty list from passing unnoticed, since the loop below would then check
  // little or nothing.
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
    // Status 2 stands for a command line that was refused; a failure while carrying one out gives
    // 1, as the later tests check.
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_TRUE(unknown.err.starts_with(name + ": unknown option --no-such-option\nusage: " + name))
        << unknown.err;
  }
}

// A command line a program cannot take: what is wrong comes first, under the program's name,
// then the usage, status 2, and nothing on standard output.
TEST(ProgramOptions, EveryUsageErrorSaysWhatIsWrongBeforeTheUsage) {
  const auto programs = Programs();
  struct Case {
    std::string program;  // "*" for every program
    std::string arguments;
    std::string problem;  // the first line, after "NAME: "
  };
  // Range errors are tried with the first value outside the range where there is one: 86400
  // seconds is a full day, and scenario 13 follows the last, 12.
  const std::vector<Case> cases = {
      {"*", "--bogus", "unknown option --bogus"},
      {"*", "--help extra", "--help takes no other argument"},
      {"*", "--version --bogus", "--version takes no other argument"},
      {"pathloom", "--record", "--record needs a value"},
      {"pathloom", "extra", "unexpected argument extra"},
      {"pathloom", "--clock 30000", "--clock needs --record: it sets the recording's clock"},
      {"pathloom", "--record a.script --clock 86400",
       "--clock needs seconds from 0 to 86399.999999, got '86400'"},
      {"pathloom", "--record a.script --replay b.script", "--record and --replay cannot be combined"},
      {"pathloom", "--scores a.script --record a.script",
       "--scores and --record both name a.script; the recording would write over the top ten: "
       "give it a file of its own"},
      {"pathloom-headless", "", "missing SCRIPT"},
      {"pathloom-headless", "--clock soon run.script",
       "--clock needs seconds from 0 to 86399.999999, got 'soon'"},
      {"pathloom-headless", "--entries --scores f run.script",
       "--entries writes no file: it takes no --scores"},
      {"pathloom-headless", "--replay-worker run.script", "--replay-worker needs --entries"},
      {"pathloom-server", "--list all --remove-entry 1", "--list and --remove-entry cannot be combined"},
      {"pathloom-server", "--list 2027-13-45", "--list needs a date YYYY-MM-DD or all, got '2027-13-45'"},
      {"pathloom-server", "--deal-clock 86400",
       "--deal-clock needs seconds from 0 to 86399.999999, got '86400'"},
      {"pathloom-check-assets", "--sheet 13", "--sheet needs a scenario from 1 to 12 or all, got '13'"},
      {"pathloom-check-assets", "--sheet 3", "--sheet needs --out FILE.png"},
      {"pathloom-check-assets", "a b", "unexpected argument b"},
      {"pathloom-make-font", "source", "missing OUT"},
      {"pathloom-make-bitmap-seeds", "a b", "unexpected argument b"},
  };
  // One folder serves all the runs, so a file left behind by any of them shows up in the check
  // after the loop.
  TempFolder elsewhere;
  for (const Case& c : cases) {
    for (const auto& [name, path] : programs) {
      // A row marked * runs once for each program. A row naming a program that this build does not
      // have runs nothing.
      if (c.program != "*" && c.program != name) continue;
      SCOPED_TRACE(name + " " + c.arguments);
      const HeadlessRun run = RunProgram(elsewhere, name, c.arguments);
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.out, "");
      // The space after the name matters: without it the usage of pathloom-headless would also
      // pass for that of pathloom.
      EXPECT_TRUE(run.err.starts_with(name + ": " + c.problem + "\nusage: " + name + " ")) << run.err;
    }
  }
  EXPECT_TRUE(fs::is_empty(elsewhere.path())) << "a refused command line makes no file";
}

// Takes the programs' own help as the measure and compares three texts with it: the README's
// table, the manual page of the window game, and the README's section on the headless runner. A
// change to an option's help therefore has to be carried into these texts as well.
TEST(ProgramOptions, TheReadmeGivesEveryCommandLineAndTheClocksRangeAsTheHelpDoes) {
  std::ifstream readme(PATHLOOM_SOURCE_DIR "/README.md");
  const std::string text{std::istreambuf_iterator<char>(readme), std::istreambuf_iterator<char>()};
  TempFolder elsewhere;
  auto helpOf = [&](const std::string& name) { return RunProgram(elsewhere, name, "--help").out; };
  // The table of command lines, a row each: | `NAME` | `NAME OPTIONS` ..., a | in it written \|.
  static const std::regex kRow(R"re(\| `([a-z-]+)` \| `([^`]+)`)re");
  int rows = 0;
  // The iterator keeps a pointer to the regex and positions in text, so both must outlive the
  // loop. A default-made iterator marks the end.
  for (std::sregex_iterator row(text.begin(), text.end(), kRow), end; row != end; ++row) {
    const std::string name = (*row)[1];
    if (Programs().count(name) == 0) continue;
    ++rows;
    // A bare bar would end the table cell, so the README writes it with a backslash. That is
    // undone here, because the help prints the bar alone.
    const std::string line = std::regex_replace((*row)[2].str(), std::regex(R"(\\\|)"), "|");
    const std::string help = helpOf(name);
    EXPECT_EQ("usage: " + line, help.substr(0, help.find('\n'))) << name;
  }
  // A program without a row leaves the count short, and a second row for one pushes it over. If
  // the README cannot be read, the text is empty and the count stays at 0.
  EXPECT_EQ(rows, static_cast<int>(Programs().size()));
  // The manual page gives every option of the window game's help.
  if (Programs().count("pathloom") != 0) {
    std::ifstream page(PATHLOOM_SOURCE_DIR "/packaging/pathloom.6");
    const std::string manual{std::istreambuf_iterator<char>(page), std::istreambuf_iterator<char>()};
    const std::string windowHelp = helpOf("pathloom");
    static const std::regex kOption("--[a-z]+");
    for (std::sregex_iterator option(windowHelp.begin(), windowHelp.end(), kOption), end; option != end; ++option) {
      const std::string name = option->str();
      // An entry in the manual is a .TP line followed by .B, or by .BI where bold and italic
      // alternate, and then the option with each dash escaped. For --data the text sought after .B
      // or .BI is a space, \-\- and data.
      const std::string entry = ".TP\n.B";
      const std::string dashes = " \\-\\-" + name.substr(2);
      EXPECT_TRUE(manual.find(entry + dashes) != std::string::npos ||
                  manual.find(entry + "I" + dashes) != std::string::npos)
          << name << " has no entry in pathloom.6";
    }
  }
  // The headless runner's own section opens with the same command line, and gives the range of
  // --clock that the help gives and a wrong --clock is told.
  const std::string help = helpOf("pathloom-headless");
  // Drops the seven characters of "usage: " and stops before the line's end: with the line break
  // at 40, the 33 characters from 7 to 39 remain.
  const std::string usage = help.substr(7, help.find('\n') - 7);
  // This command line stands outside a table, so its bars are not escaped and it is compared as it
  // is.
  EXPECT_NE(text.find("### pathloom-headless\n\n`" + usage + "`"), std::string::npos) << usage;
  std::smatch range;
  // The capture holds the range alone, such as "0 to 86399.999999", and is then sought in the help
  // and in the error message. The match must succeed before range[1] is used. The pattern also
  // takes dots, so a full stop right after the number would become part of the range.
  ASSERT_TRUE(std::regex_search(text, range, std::regex(R"(`--clock` is the time of day at start, (0 to [0-9.]+))")));
  EXPECT_NE(help.find(range[1].str()), std::string::npos) << help;
  TempFolder start;
  start.Write("run.script", "wait 1\n");
  EXPECT_NE(RunProgram(start, "pathloom-headless", "--clock 86400 run.script").err.find(range[1].str()),
            std::string::npos);
}

// Every failure in one form on standard error: "PROGRAM: FILE: what is wrong (the system's
// reason)", on one line, status 1.
TEST(ProgramOptions, EveryFailureNamesTheProgramTheFileAndTheReason) {
  const auto programs = Programs();
  TempFolder start;
  // Serves in two ways: its second line is an unknown command for the programs that read scripts,
  // and as a plain file it cannot be the output folder of pathloom-make-bitmap-seeds, which gives
  // "Not a directory".
  start.Write("bad.script", "wait 1\njump 3\n");
  start.Write("good.script", "wait 1\n");
  start.Write("empty/readme.txt", "");
  // A port taken by a socket of this test: the server cannot listen there.
  const int taken = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still zero here, which lets the system choose a free one; getsockname then reads
  // back which it was, in network byte order.
  ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(taken, 1), 0);
  socklen_t length = sizeof address;
  getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string port = std::to_string(ntohs(address.sin_port));
  const struct {
    std::string program;
    std::string arguments;
    std::string err;  // the first line of standard error
  } cases[] = {
      {"pathloom-headless", "bad.script",
       "pathloom-headless: bad.script: script line 2: unknown command 'jump' (wait, key, type, shot, "
       "state or clock)"},
      {"pathloom-headless", "--data empty good.script",
       "pathloom-headless: --data empty: no game assets: empty/HAETTEN.FNT (No such file or "
       "directory)"},
      {"pathloom", "--replay bad.script", "pathloom: bad.script: script line 2: unknown command 'jump' (wait, key, type, shot, state or "
       "clock)"},
      {"pathloom", "--record /nonexistent/a.script",
       "pathloom: /nonexistent/a.script: cannot make the recording (No such file or directory)"},
      {"pathloom-server", "--database db.sqlite --web /nonexistent",
       "pathloom-server: --web /nonexistent: no such folder (No such file or directory)"},
      {"pathloom-server", "--database db.sqlite --listen 127.0.0.1:" + port,
       "pathloom-server: 127.0.0.1:" + port + ": cannot listen there (Address already in use)"},
      {"pathloom-check-assets", "empty",
       "pathloom-check-assets: empty/HAETTEN.FNT: file not found"},
      {"pathloom-check-assets", "'" + std::string(kAssets) + "' --sheet 3 --out /nonexistent/x.png",
       "pathloom-check-assets: /nonexistent/x.png: cannot write the file (No such file or "
       "directory); no contact sheet drawn"},
      {"pathloom-make-figures-chart", "'" PATHLOOM_SOURCE_DIR "/README.md' /nonexistent/chart.svg",
       "pathloom-make-figures-chart: /nonexistent/chart.svg: cannot write the file (No such file "
       "or directory)"},
      {"pathloom-make-bitmap-seeds", "bad.script",
       "pathloom-make-bitmap-seeds: bad.script/plain8.bmp: cannot write the file (Not a directory)"},
  };
  for (const auto& c : cases) {
    if (programs.count(c.program) == 0) continue;
    SCOPED_TRACE(c.program + " " + c.arguments);
    const HeadlessRun run = RunProgram(start, c.program, c.arguments);
    EXPECT_EQ(run.status, 1);
    // Compares the first line with its line break. Without any break, find gives npos and npos + 1
    // wraps to 0, so an empty string is compared and the check fails.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), c.err + "\n") << run.err;
  }
  // The socket stays open until here because the server's case needs the port taken.
  close(taken);
}

TEST(ProgramOptions, TheHeadlessGameFindsItsAssetsAndWritesWhereItWasStarted) {
  TempFolder empty;  // exists, holds no assets
  const struct {
    const char* what;
    std::string data;  // the --data argument, none when empty
    // The missing title shows which folder was used: the source tree has that file, so the run can
    // fail on it only if the starting folder was preferred.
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
       "pathloom-headless: --data " + empty.path().string() + ": no game assets: " +
           (empty.path() / "HAETTEN.FNT").string() + " (No such file or directory)\n"},
      {"started in a folder of assets: that folder, not the known one", "", true, 1,
       "pathloom-headless: pic/TITLE.TXT: file not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so that no state or screenshot of an earlier run can pass for
    // this one's.
    TempFolder start;
    // The output names are relative. Finding both files in the starting folder shows that they are
    // written there even when the assets are read from another folder.
    start.Write("run.script", "wait 1\nstate state.txt\nshot shot.png\n");
    if (c.copyOfAssetsWithoutTitle) {
      // The recursive option brings the subfolders along, pic among them; without it only the
      // files at the top would be copied.
      fs::copy(kAssets, start.path(), fs::copy_options::recursive);
      fs::remove(start.path() / "pic/TITLE.TXT");
    }
    // The relative path is worked out here because it depends on the folder just made for this
    // case.
    std::string data = c.data == "RELATIVE" ? fs::relative(kAssets, start.path()).string() : c.data;
    const HeadlessRun run =
        RunProgram(start, "pathloom-headless", (data.empty() ? "" : "--data '" + data + "' ") + "run.script");
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_TRUE(run.err.starts_with(c.err)) << run.err;
    if (c.status == 0) {
      EXPECT_EQ(ReadState((start.path() / "state.txt").string()).at("MenuChoice"), "1");
      ExpectGameScreenshot(ReadPng((start.path() / "shot.png").string()));
    }
  }
}

TEST(ProgramOptions, TheWindowGameRefusesAMissingDataFolderBeforeOpeningAWindow) {
  const auto programs = Programs();
  // GTEST_SKIP leaves the test at once and reports it as skipped, not as passed.
  if (programs.count("pathloom") == 0) GTEST_SKIP() << "built without the window";
  TempFolder elsewhere;
  const HeadlessRun run = RunProgram(elsewhere, "pathloom", "--data /nonexistent/assets");
  EXPECT_EQ(run.status, 1);
  // The whole of standard error is compared, so a complaint about a display before or after this
  // message would fail the test.
  EXPECT_EQ(run.err,
            "pathloom: --data /nonexistent/assets: no such folder (No such file or directory)\n");
  EXPECT_EQ(RunProgram(elsewhere, "pathloom", "extra").status, 2);
}

// EnterDataFolder changes the current folder of the test process itself. The paths are therefore
// made absolute from here, and each step depends on where the one before it ended.
TEST(DataFolder, TheCurrentFolderComesFirstThenTheKnownOnesAndNoneIsNamedInFull) {
  TempFolder current;
  current.Write("a/readme.txt", "");
  current.Write("b/HAETTEN.FNT", "");  // the font alone is not enough
  current.Write("c/HAETTEN.FNT", "");
  current.Write("c/tileset.dat", "");
  const fs::path here = fs::current_path();
  // Neither the current folder nor a holds the assets, so the search goes on to c, the one folder
  // with both files.
  EnterDataFolder(std::nullopt, {here / "a", here / "c"});
  EXPECT_EQ(fs::current_path(), here / "c");

  fs::current_path(here / "c");
  // Now c is current and absent from the list, so staying in it shows that the current folder is
  // tried as well.
  EnterDataFolder(std::nullopt, {here / "a"});
  EXPECT_EQ(fs::current_path(), here / "c") << "the current folder holds the assets";

  // Goes back to the folder without assets. The message must list it first and then the known
  // folders in the order given; b counts as a miss because it lacks tileset.dat.
  fs::current_path(here);
  EXPECT_EQ(FatalMessage([&] { EnterDataFolder(std::nullopt, {here / "a", here / "b"}); }),
            "no game assets (HAETTEN.FNT and tileset.dat) in " + here.string() + ", " +
                (here / "a").string() + ", " + (here / "b").string() +
                "; name their folder with --data DIR");
}

TEST(DataFolder, TheBuildKnowsTheSourceTreesAssets) {
  const std::vector<fs::path> known = KnownDataFolders();
  // back() on an empty vector is undefined, so the test has to stop here if there are no folders.
  ASSERT_FALSE(known.empty());
  EXPECT_EQ(known.back(), fs::path(kAssets));
  EXPECT_TRUE(HoldsGameAssets(known.back()));
}
