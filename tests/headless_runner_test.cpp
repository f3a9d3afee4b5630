// pathloom-headless itself: its options, scripts from a file or standard input, what its shot
// and state lines write, and how it reports scripts and files it cannot use.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "headless_run.h"
#include "temp_folder.h"

namespace {

// Drives the built pathloom-headless program as a child process and judges it from outside, by its
// exit status, its error text and the files it leaves. Scripts reach it through RunHeadless, which
// takes the script's text, or through RunWithArguments, which takes a command line and so can test
// options and standard input. The tests expect status 0 for a script that played, 1 for a script
// or file that cannot be used and 2 for a refused command line. Output paths are written into the
// scripts themselves, so two runs in one folder overwrite each other's results.
const std::string kAssets = PATHLOOM_SOURCE_DIR "/assets";

// Runs pathloom-headless in the asset folder with the given arguments, standard input from
// a file when one is named; standard error goes to err.txt in scratch.
HeadlessRun RunWithArguments(const TempFolder& scratch, const std::string& arguments,
                             const std::string& input = "") {
  const std::string base = scratch.path().string();
  // The arguments go in unquoted so that the shell splits them into words; a path that may hold
  // blanks must bring its own single quotes.
  std::string command = "cd '" + kAssets + "' && '" PATHLOOM_HEADLESS "' " + arguments;
  if (!input.empty()) command += " < '" + input + "'";
  command += " > '" + base + "/out.txt' 2> '" + base + "/err.txt'";
  const int raw = std::system(command.c_str());
  HeadlessRun run;
  // std::system gives a wait status, not an exit code. Anything but a normal exit becomes -1,
  // which matches no status the tests expect.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = FileBytes(base + "/out.txt");
  run.err = FileBytes(base + "/err.txt");
  return run;
}

// A final line feed adds no empty last line: "a\nb\n" gives two lines, so the count can be
// compared with the number of fields.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The script is three lines long; a test that appends to it and checks a line number counts on
// that.
std::string ShotAndStateScript(const TempFolder& out) {
  return "wait 1\nshot " + (out.path() / "x.png").string() + "\nstate " +
         (out.path() / "s.txt").string() + "\n";
}

}  // namespace

TEST(HeadlessRunner, ShotIsTheIndexedScreenAndStateListsEveryFieldInOrder) {
  TempFolder out;
  const HeadlessRun run = RunHeadless(ShotAndStateScript(out));
  ASSERT_EQ(run.status, 0) << run.err;
  const PngImage shot = ReadPng((out.path() / "x.png").string());
  ASSERT_NO_FATAL_FAILURE(ExpectGameScreenshot(shot));
  std::vector<std::string> expected = {
      "Outcome",   "Score",     "Countdown",      "CursorX",         "CursorY",
      "EmptyX",    "EmptyY",    "ExitX",          "ExitY",           "CharCellX",
      "CharCellY", "CharStep",  "ChosenScenario", "ChosenCharacter", "CountdownSetting",
      "MenuChoice"};
  for (int y = 1; y <= 6; ++y) expected.push_back("Board " + std::to_string(y));
  for (int i = 1; i <= 10; ++i) expected.push_back("Top " + std::to_string(i));
  const std::vector<std::string> lines = Lines(FileBytes(out.path() / "s.txt"));
  // This must stop the test on a mismatch, since the loop below indexes expected by the number of
  // lines read. The full list is 16 + 6 + 10 = 32 names.
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // rfind from position 0 can match only at the start of the line. The blank after the name
    // keeps "Top 1" from accepting "Top 10".
    EXPECT_EQ(lines[i].rfind(expected[i] + " ", 0), 0u) << lines[i] << " for " << expected[i];
  }
  const auto state = ReadState((out.path() / "s.txt").string());
  EXPECT_EQ(state.at("MenuChoice"), "1");
  EXPECT_EQ(state.at("ChosenCharacter"), "1");
}

TEST(HeadlessRunner, SameScriptAndClockGiveTheSameGameFromAFileOrStandardInput) {
  TempFolder first;
  TempFolder second;
  ASSERT_EQ(RunHeadless(ShotAndStateScript(first), 1234.5).status, 0);
  // The two scripts differ only in the folder they write to, so any difference in the results
  // comes from the way the script was read.
  second.Write("run.script", ShotAndStateScript(second));
  const HeadlessRun fromInput =
      RunWithArguments(second, "--clock 1234.5 -", (second.path() / "run.script").string());
  ASSERT_EQ(fromInput.status, 0) << fromInput.err;
  EXPECT_EQ(FileBytes(first.path() / "s.txt"), FileBytes(second.path() / "s.txt"));
  EXPECT_EQ(ReadPng((first.path() / "x.png").string()).pixels,
            ReadPng((second.path() / "x.png").string()).pixels);
}

TEST(HeadlessRunner, AScriptsClockLineStartsTheGameUnlessClockNamesAnother) {
  TempFolder out;
  const std::string body = "wait 0.5\nstate " + (out.path() / "s.txt").string() + "\n";
  out.Write("clocked.script", "clock 1234.5\n" + body);
  out.Write("plain.script", body);
  const std::string clocked = "'" + (out.path() / "clocked.script").string() + "'";
  const std::string plain = "'" + (out.path() / "plain.script").string() + "'";
  // Each call overwrites s.txt, so the board's lines are copied out before the next run. The cut
  // runs from "Board 1" up to "Top 1", leaving out fields that are not about the board.
  auto boardOf = [&](const std::string& arguments) {
    const HeadlessRun run = RunWithArguments(out, arguments);
    EXPECT_EQ(run.status, 0) << arguments << ": " << run.err;
    const std::string state = FileBytes(out.path() / "s.txt");
    return state.substr(state.find("Board 1"), state.find("Top 1") - state.find("Board 1"));
  };
  const std::string byClockLine = boardOf(clocked);
  EXPECT_EQ(byClockLine, boardOf("--clock 1234.5 " + plain));
  // Without this check, a program that ignored the clock altogether would pass the comparisons
  // around it.
  EXPECT_NE(byClockLine, boardOf(plain));  // the default, 43200
  EXPECT_EQ(boardOf("--clock 43200 " + clocked), boardOf(plain));
}

TEST(HeadlessRunner, AnUnreadableLineStopsBeforeTheGameStartsAndNamesTheLine) {
  TempFolder out;
  const HeadlessRun run = RunHeadless(ShotAndStateScript(out) + "wait 1\njump 2\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("script line 5: unknown command 'jump'"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(out.path() / "x.png"));
}

TEST(HeadlessRunner, FilesThatCannotBeWrittenOrReadAreNamed) {
  TempFolder out;
  const std::string lost = (out.path() / "no_such_folder" / "x.png").string();
  const HeadlessRun shot = RunHeadless("wait 1\nshot " + lost + "\n");
  EXPECT_EQ(shot.status, 1);
  EXPECT_NE(shot.err.find(lost + ": cannot write"), std::string::npos) << shot.err;
  const std::string lostState = (out.path() / "no_such_folder" / "s.txt").string();
  const HeadlessRun state = RunHeadless("state " + lostState + "\n");
  EXPECT_EQ(state.status, 1);
  EXPECT_NE(state.err.find(lostState + ": cannot write"), std::string::npos) << state.err;
  const std::string missing = (out.path() / "missing.script").string();
  const HeadlessRun script = RunWithArguments(out, "'" + missing + "'");
  EXPECT_EQ(script.status, 1);
  EXPECT_NE(script.err.find(missing + ": file not found"), std::string::npos) << script.err;
}

TEST(HeadlessRunner, BadOptionsShowTheUsage) {
  TempFolder out;
  out.Write("run.script", "wait 1\n");
  const std::string script = (out.path() / "run.script").string();
  // In order: no script, no clock value, a clock just past the day, a negative one, an exponent,
  // an unknown option, two scripts, --entries with --scores, and --replay-worker without
  // --entries.
  const std::vector<std::string> refused = {
      "", "--clock", "--clock 86400 " + script, "--clock -5 " + script,
      "--clock 1e3 " + script, "--speed 2 " + script, script + " " + script,
      "--entries --scores x.txt " + script, "--replay-worker " + script};
  for (const std::string& arguments : refused) {
    SCOPED_TRACE(arguments);
    const HeadlessRun run = RunWithArguments(out, arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usage: pathloom-headless [--clock SECONDS] [--data DIR] [--scores FILE | --entries [--replay-worker]] SCRIPT"),
              std::string::npos)
        << run.err;
  }
  // A time just under 86400 is accepted, so the refusals above are not aimed at --clock itself.
  EXPECT_EQ(RunWithArguments(out, "--clock 86399.99 " + script).status, 0);
}

TEST(HeadlessRunner, ALastLineWithoutItsLineFeedIsLeftOutWithAWarningAndTheRestPlays) {
  // Each case: a script's last line cut where a recording may be cut, read from a file or from
  // standard input.
  const struct {
    // "key E" and "wait 0.0" would read as whole lines, yet "key E" may be the start of "key
    // ENTER". The missing line feed decides, not whether the piece can be read.
    const char* torn;
    bool fromInput;
  } cases[] = {{"key DO", false}, {"key E", false}, {"wait 0.0", false}, {"k", true}, {"key E", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.torn);
    TempFolder out;
    const std::string state = (out.path() / "s.txt").string();
    out.Write("run.script", "wait 1\nkey DOWN\nwait 0.3\nstate " + state + "\n" + c.torn);
    const std::string script = (out.path() / "run.script").string();
    const HeadlessRun run = c.fromInput ? RunWithArguments(out, "-", script) : RunWithArguments(out, script);
    EXPECT_EQ(run.status, 0) << run.err;
    // Comparing the whole error text also proves that nothing else was reported.
    EXPECT_EQ(run.err, "pathloom-headless: " + (c.fromInput ? std::string("standard input") : script) +
                           ": the last line, '" +
                           c.torn + "', has no line feed and may be torn; it is left out\n");
    EXPECT_TRUE(std::filesystem::exists(state));
  }
  // A script whose last line is whole is read without a word.
  TempFolder out;
  out.Write("run.script", "wait 1\nkey DOWN\n");
  const HeadlessRun whole = RunWithArguments(out, (out.path() / "run.script").string());
  EXPECT_EQ(whole.status, 0);
  EXPECT_EQ(whole.err, "");
}
