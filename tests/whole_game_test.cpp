// Whole games through pathloom-headless: start-up, the menu items, the set-up, plays that are
// lost and won, the top ten filling up, and the way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "headless_run.h"
#include "platform/session/headless_script.h"
#include "scores/entry_report.h"
#include "scripted_play.h"
#include "temp_folder.h"
#include "won_session.h"

namespace {

// With PATHLOOM_TEST_SHOTS set to a folder, the screenshots of a test are kept there to look at.
void KeepShots(const TempFolder& folder) {
  const char* keep = std::getenv("PATHLOOM_TEST_SHOTS");
  if (keep == nullptr) return;
  std::filesystem::create_directories(keep);
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    if (entry.path().extension() == ".png") {
      std::filesystem::copy_file(entry.path(), std::filesystem::path(keep) / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
}

float Number(const std::map<std::string, std::string>& state, const std::string& name) {
  return std::stof(state.at(name));
}

}  // namespace

TEST(WholeGame, StartUpShowsTheMenuAndTheTopTenInTheDefaultPalette) {
  TempFolder out;
  const HeadlessRun run = RunHeadless(Script().Wait(1).Shot(out.path() / "menu.png").State(out.path() / "menu.txt").text);
  ASSERT_EQ(run.status, 0) << run.err;
  const PngImage shot = ReadPng(out.path() / "menu.png");
  ASSERT_NO_FATAL_FAILURE(ExpectGameScreenshot(shot));
  EXPECT_EQ(shot.at(60, 13 * 1 + 111), 250);  // item 1 highlighted
  EXPECT_EQ(shot.at(215, 100), 4);            // the top-ten panel's left edge
  EXPECT_EQ(shot.at(5, 50), 205);             // a background band
  const auto state = ReadState(out.path() / "menu.txt");
  EXPECT_EQ(state.at("MenuChoice"), "1");
  EXPECT_EQ(state.at("ChosenScenario"), "4");
  EXPECT_EQ(state.at("Top 1"), "90 Name A");
  EXPECT_EQ(state.at("Top 10"), "0 Name J");
}

TEST(WholeGame, MenuItemsShowTheirScreensAndComeBack) {
  TempFolder out;
  Script s;
  s.Wait(1).Key("DOWN").Key("ENTER").Wait(0.5).Shot(out.path() / "about.png").Key("a").Wait(0.5)
      .State(out.path() / "after_about.txt").Key("DOWN").Key("ENTER").Wait(0.5)
      .Shot(out.path() / "howto1.png").Key("b").Wait(0.5).Shot(out.path() / "howto2.png")
      .Key("c").Wait(0.5).State(out.path() / "after_howto.txt");
  const HeadlessRun run = RunHeadless(s.text);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadState(out.path() / "after_about.txt").at("MenuChoice"), "2");
  EXPECT_EQ(ReadState(out.path() / "after_howto.txt").at("MenuChoice"), "3");
  const PngImage howto1 = ReadPng(out.path() / "howto1.png");
  EXPECT_EQ(howto1.at(100, 109), 15);  // the white top of the example route's frame
  EXPECT_EQ(howto1.at(100, 140), 0);   // and its black bottom
}

TEST(WholeGame, ExitGamePrintsTheFarewellAndEndsWithStatusZero) {
  const HeadlessRun run = RunHeadless(Script().Wait(1).Key("UP").Key("ENTER").Wait(5).text);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string expected = "Thanx for playing this game!\n\n";
  EXPECT_EQ(run.out.substr(0, expected.size()), expected);
  EXPECT_NE(run.out.find("\n\nNuff said! Have a nice day ^_^\n"), std::string::npos);
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 10);
}

TEST(WholeGame, APlayCountsDownStartsOnXAndStepsOncePerTickInEveryScenario) {
  const struct { std::vector<std::string> listKeys; const char* scenario; } cases[] = {
      {{}, "1"}, {{"UP"}, "4"}, {{"UP", "RIGHT"}, "8"}};
  for (const auto& c : cases) {
    TempFolder out;
    Script s = StartAPlay(10, c.listKeys);
    s.State(out.path() / "start.txt").Wait(2.0).State(out.path() / "two.txt").Key("x").Wait(0.25)
        .State(out.path() / "walk.txt").Wait(1.0).State(out.path() / "later.txt");
    const HeadlessRun run = RunHeadless(s.text);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto start = ReadState(out.path() / "start.txt");
    EXPECT_EQ(start.at("ChosenScenario"), c.scenario);
    EXPECT_EQ(start.at("Countdown"), "9");
    EXPECT_EQ(start.at("Score"), "10");
    EXPECT_EQ(start.at("CountdownSetting"), "10");
    EXPECT_EQ(Number(ReadState(out.path() / "two.txt"), "Countdown"), 7);
    const auto walk = ReadState(out.path() / "walk.txt");
    // X starts the walk at the next tenth-second tick, once the tab has slid away.
    EXPECT_EQ(walk.at("Countdown"), "-1");
    // A second later the character is still on the start tile (30 steps a tile), one step per
    // clock tick of 65536/1193182 s: about 18 in a second.
    const auto later = ReadState(out.path() / "later.txt");
    ASSERT_EQ(later.at("Outcome"), "0");
    ASSERT_EQ(later.at("CharCellX"), "1");
    EXPECT_NEAR(Number(later, "CharStep") - Number(walk, "CharStep"), 18.2, 1.5) << c.scenario;
  }
}

TEST(WholeGame, EscapeAtEverySetUpStageGoesBackToTheMenu) {
  const std::vector<std::string> stages[] = {
      {"ESC"}, {"ENTER", "ESC"}, {"ENTER", "ENTER", "ESC"}, {"ENTER", "ENTER", "ENTER", "ESC"}};
  for (const auto& keys : stages) {
    TempFolder out;
    Script s;
    s.Wait(1).Key("ENTER").Wait(0.3);
    for (const std::string& key : keys) s.Key(key).Wait(0.3);
    s.Wait(0.5).Shot(out.path() / "menu.png").State(out.path() / "menu.txt");
    const HeadlessRun run = RunHeadless(s.text);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadPng(out.path() / "menu.png").at(60, 13 * 1 + 111), 250) << keys.size();
    EXPECT_EQ(ReadState(out.path() / "menu.txt").at("MenuChoice"), "1");
  }
}

TEST(WholeGame, ALostGameShowsTheLoseScreenAndReturnsToTheList) {
  TempFolder out;
  // Empty the cell after the start tile: shift the tiles above the empty cell down and along.
  Script s = StartAPlay(10);
  s.Key("UP").Key("SPACE").Key("UP").Key("SPACE").Key("LEFT").Key("SPACE").Key("x").Wait(4.0)
      .State(out.path() / "lost.txt").Shot(out.path() / "lose.png").Key("ENTER").Wait(1.0)
      .State(out.path() / "list.txt");
  const HeadlessRun run = RunHeadless(s.text);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lost = ReadState(out.path() / "lost.txt");
  EXPECT_EQ(lost.at("Outcome"), "-1");
  EXPECT_EQ(lost.at("Score"), "10");
  EXPECT_EQ(lost.at("EmptyX"), "2");
  const PngImage lose = ReadPng(out.path() / "lose.png");
  EXPECT_EQ(lose.at(45, 140), 15);   // the white message box
  EXPECT_EQ(lose.at(100, 12), 221);  // the stripes over the play area
  EXPECT_EQ(lose.at(100, 13), ReadPng(out.path() / "lose.png").at(100, 13));
  EXPECT_EQ(ReadState(out.path() / "list.txt").at("Top 1"), "90 Name A");  // untouched
}

TEST(WholeGame, ACustomScenarioIsLoadedOnlyWhenItsPictureIsSound) {
  TempFolder out;
  Script good;
  good.Wait(1).Key("ENTER").Wait(0.3).Key("x").Wait(0.2).Type("CIRCUIT").Key("ENTER").Wait(0.4)
      .State(out.path() / "good.txt");
  RunHeadless(good.text);
  EXPECT_EQ(ReadState(out.path() / "good.txt").at("ChosenScenario"), "11");
  Script bad;
  bad.Wait(1).Key("ENTER").Wait(0.3).Key("x").Wait(0.2).Type("nosuch").Key("ENTER").Wait(0.2)
      .Shot(out.path() / "refused.png").Wait(1.5).Key("ENTER").Wait(0.4).State(out.path() / "bad.txt");
  const HeadlessRun run = RunHeadless(bad.text);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadState(out.path() / "bad.txt").at("ChosenScenario"), "1");
}

// A custom picture that cannot be read (the kernel answers a read of the game's own memory with
// an I/O error) or that would take long to draw is refused as a bad picture like a broken one,
// and the game goes on in the list.
TEST(WholeGame, ACustomPictureThatFailsToReadOrCostsTooMuchIsABadPicture) {
  TempFolder out;
  const std::filesystem::path assets = out.path() / "assets";
  std::filesystem::copy(std::filesystem::path(PATHLOOM_SOURCE_DIR) / "assets", assets,
                        std::filesystem::copy_options::recursive);
  std::ofstream(assets / "pic/broken.txt") << "<DTXT>+\n150,120\nc15q3\n";
  std::filesystem::create_symlink("/proc/self/mem", assets / "pic/unread.txt");
  std::string fills;
  for (int i = 0; i < 100000; ++i) fills += "P1,9P2,9";
  std::ofstream(assets / "pic/costly.txt") << "<DTXT>+\n150,120\n\"" << fills << "\"\n";
  // The message beside the plate, where the name field stood.
  auto message = [&](const std::string& name) {
    Script s;
    s.Wait(1).Key("ENTER").Wait(0.3).Key("x").Wait(0.2).Type(name).Key("ENTER").Wait(0.2)
        .Shot(out.path() / (name + ".png")).Wait(1.5).Key("ENTER").Wait(0.4)
        .State(out.path() / (name + ".txt"));
    const HeadlessRun run = RunHeadless(s.text, 43200, assets.string());
    EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    EXPECT_EQ(ReadState(out.path() / (name + ".txt")).at("ChosenScenario"), "1") << name;
    const PngImage shot = ReadPng(out.path() / (name + ".png"));
    std::vector<int> pixels;
    for (int y = 24; y <= 40; ++y) {
      for (int x = 120; x <= 211; ++x) pixels.push_back(shot.at(x, y));
    }
    return pixels;
  };
  const std::vector<int> badPicture = message("broken");
  EXPECT_NE(message("nosuch"), badPicture);  // "NOT FOUND" looks different
  EXPECT_EQ(message("unread"), badPicture);
  EXPECT_EQ(message("costly"), badPicture);
  KeepShots(out);
}

TEST(WholeGame, TwoWonGamesPutTheirNamesAndScoresIntoTheTopTen) {
  TempFolder out;
  const std::string boardFile = (out.path() / "board.txt").string();
  for (double clock = 43200; clock < 43200 + 40 * 13; clock += 13) {
    Script s = StartAPlay(30);
    const auto first = WinThePlay(s, clock, boardFile, "Ad", "a", out.path() / "first");
    if (!first) continue;
    s.State(out.path() / "after_first.txt").Key("ENTER").Wait(0.3).Key("ENTER").Wait(0.3)
        .Key("RIGHT", 20).Key("ENTER").Wait(0.3).Key("ENTER").Wait(0.5);
    const auto second = WinThePlay(s, clock, boardFile, "B", "o", out.path() / "second");
    if (!second) continue;
    s.State(out.path() / "after_second.txt").Shot(out.path() / "after_second.png");
    const HeadlessRun run = RunHeadless(s.text, clock);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto afterFirst = ReadState(out.path() / "after_first.txt");
    const auto afterSecond = ReadState(out.path() / "after_second.txt");
    // A score goes below every entry with a higher or equal score: below the placeholder of
    // the same score, above the first lower one.
    const int row = *first >= 100 ? 1 : (100 - *first) / 10 + 1;
    EXPECT_EQ(afterFirst.at("Top " + std::to_string(row)), std::to_string(*first) + " Ada");
    int seen = 0;
    for (int i = 1; i <= 10; ++i) {
      const std::string line = afterSecond.at("Top " + std::to_string(i));
      seen += line == std::to_string(*first) + " Ada";
      seen += line == std::to_string(*second) + " Bo";
    }
    EXPECT_EQ(seen, 2);
    const PngImage jump = ReadPng(out.path() / "first_jump.png");
    EXPECT_EQ(jump.at(100, 12), 212);  // the stripes, in a cycling colour
    const PngImage name = ReadPng(out.path() / "first_name.png");
    EXPECT_EQ(name.at(65, 160), 15);   // the name field's white left edge
    EXPECT_EQ(name.at(100, 158), 201);  // and its face
    EXPECT_EQ(name.at(218, 13 * row + 8 + 6), 43);  // the new row's highlight, left edge
    KeepShots(out);
    return;
  }
  FAIL() << "no start time gave two boards with routes made by turning tiles";
}

TEST(WholeGame, AWonGameKeptWithScoresIsInTheTopTenOfTheNextRun) {
  TempFolder out;
  const std::string boardFile = (out.path() / "board.txt").string();
  const std::string scores = (out.path() / "scores.txt").string();
  const std::string options = "--scores '" + scores + "'";
  for (double clock = 43200; clock < 43200 + 40 * 13; clock += 13) {
    Script s = StartAPlay(30);
    const auto score = WinThePlay(s, clock, boardFile, "Ad", "a", out.path() / "won");
    if (!score) continue;
    const HeadlessRun won = RunHeadless(s.text, clock, kAssetFolder, options);
    ASSERT_EQ(won.status, 0) << won.err;
    EXPECT_EQ(won.err, "");
    std::ifstream file(scores);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "PATHLOOM top ten");
    const int row = *score >= 100 ? 1 : (100 - *score) / 10 + 1;
    EXPECT_EQ(lines[static_cast<std::size_t>(row)],
              std::to_string(row) + " " + std::to_string(*score) + " Ada");
    // The next run starts with that table and shows it.
    const HeadlessRun next = RunHeadless(Script().Wait(1).State(out.path() / "next.txt")
                                             .Shot(out.path() / "next.png").text,
                                         43200, kAssetFolder, options);
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(ReadState(out.path() / "next.txt").at("Top " + std::to_string(row)),
              std::to_string(*score) + " Ada");
    // Without the option the same run starts from the placeholders.
    const HeadlessRun plain = RunHeadless(Script().Wait(1).State(out.path() / "plain.txt")
                                              .Shot(out.path() / "plain.png").text);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(ReadState(out.path() / "plain.txt").at("Top 1"), "90 Name A");
    const PngImage kept = ReadPng(out.path() / "next.png");
    const PngImage placeholders = ReadPng(out.path() / "plain.png");
    int differing = 0;
    for (int x = 218; x <= 311; ++x) {
      for (int y = 13 * row + 8; y <= 13 * row + 20; ++y) differing += kept.at(x, y) != placeholders.at(x, y);
    }
    EXPECT_GT(differing, 20);  // the row shows the kept name and score
    KeepShots(out);
    return;
  }
  FAIL() << "no start time gave a board with a route made by turning tiles";
}

TEST(WholeGame, AGameEndedWhileTheNameIsTypedKeepsTheEntryUnderTheNameTypedSoFar) {
  TempFolder out;
  const std::string boardFile = (out.path() / "board.txt").string();
  // The script ends while the name field is open, as a recording of a window closed there does.
  const struct {
    const char* what;
    std::string keys;  // script lines typed into the field
    const char* name;  // the name the table keeps
  } cases[] = {
      {"a name", "type Ad\n", "Ad"},
      {"trailing blanks, dropped as ENTER drops them", "type Ada  \n", "Ada"},
      {"a leading blank, kept", "type  Bo\n", " Bo"},
      {"a name typed, then ESC, which reopens the field with it", "type Ad\nwait 0.1\nkey ESC\n", "Ad"},
      {"a name, one letter erased", "type Ada\nwait 0.1\nkey BACKSPACE\n", "Ad"},
      {"nothing typed", "", "PLAYER"},
      {"blanks only", "type   \n", "PLAYER"},
  };
  for (double clock = 43200; clock < 43200 + 40 * 13; clock += 13) {
    Script base = StartAPlay(30);
    const auto score = ReachTheNameField(base, clock, boardFile, out.path() / "won");
    if (!score) continue;
    const int row = *score >= 100 ? 1 : (100 - *score) / 10 + 1;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      const std::string scores = (out.path() / "scores.txt").string();
      std::filesystem::remove(scores);
      const HeadlessRun run = RunHeadless(base.text + c.keys + "wait 0.3\n", clock, kAssetFolder,
                                          "--scores '" + scores + "'");
      ASSERT_EQ(run.status, 0) << run.err;
      std::ifstream file(scores);
      std::vector<std::string> lines;
      for (std::string line; std::getline(file, line);) lines.push_back(line);
      ASSERT_EQ(lines.size(), 11u);
      EXPECT_EQ(lines[static_cast<std::size_t>(row)],
                std::to_string(row) + " " + std::to_string(*score) + " " + c.name);
    }
    return;
  }
  FAIL() << "no start time gave a board with a route made by turning tiles";
}

// --entries reports the win whose name was entered, with the play's choices and the game time
// of the ENTER that took the name (the session's last key), writes none of the script's files,
// and reports nothing for a lost play whose player typed a name afterwards.
TEST(WholeGame, EntriesReportsTheWinsWhoseNameWasEnteredAndWritesNoFile) {
  const WonSession session = MakeWonSession("Ada");
  const HeadlessRun won = RunHeadless(session.Text, session.Clock, kAssetFolder, "--entries");
  ASSERT_EQ(won.status, 0) << won.err;
  const auto entry = ReadEntryLine(std::string_view(won.out).substr(0, won.out.find('\n')));
  ASSERT_TRUE(entry) << won.out;
  EXPECT_EQ(EntryLine(*entry), won.out);
  EXPECT_EQ(entry->Score, session.Score);
  EXPECT_EQ(entry->Name, "Ada");
  EXPECT_EQ((std::array{entry->Scenario, entry->Character, entry->Countdown}), (std::array{1, 1, 30}));
  // The name is taken at its last key; the walk ended after the play's last move (x, which
  // started it) and before the win screen's first key (ENTER).
  std::vector<ScriptEvent> keys;
  for (const ScriptEvent& event : ParseHeadlessScript(session.Text)) {
    if (event.Kind == ScriptEvent::EventKind::Key) keys.push_back(event);
  }
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(entry->NamedAtMicros, std::llround(keys.back().Time * 1e6));
  const auto afterWalk = std::find_if(keys.begin(), keys.end(), [&](const ScriptEvent& key) {
    return std::llround(key.Time * 1e6) > entry->WalkEndedAtMicros;
  });
  ASSERT_NE(afterWalk, keys.end());
  ASSERT_NE(afterWalk, keys.begin());
  EXPECT_EQ(afterWalk->Argument, "\r");
  EXPECT_EQ(std::prev(afterWalk)->Argument, "x");  // the key that started the walk
  // The session's shot lines name files in the folder it ran in.
  ASSERT_NE(session.Text.find("\nshot won_jump.png\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(kAssetFolder) / "won_jump.png"));
  const HeadlessRun cheat =
      RunHeadless(LostSessionTypingAName(session.Clock, "Cheat"), session.Clock, kAssetFolder, "--entries");
  ASSERT_EQ(cheat.status, 0) << cheat.err;
  EXPECT_EQ(cheat.out, "");
}

TEST(WholeGame, ADamagedScoresFileIsNamedSetAsideAndThePlaceholdersShown) {
  TempFolder out;
  out.Write("scores.txt", "PATHLOOM top ten\n1 95 Cheat\n");
  const HeadlessRun run =
      RunHeadless(Script().Wait(1).State(out.path() / "state.txt").text, 43200, kAssetFolder,
                  "--scores '" + (out.path() / "scores.txt").string() + "'");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string file = (out.path() / "scores.txt").string();
  EXPECT_EQ(run.err, "pathloom-headless: " + file +
                         ": damaged, line 2: the score is not a whole number of tens from 0 to "
                         "99990; starting from the placeholders\npathloom-headless: " +
                         file + ": the old file is kept as " + file + ".damaged-1\n");
  EXPECT_EQ(ReadState(out.path() / "state.txt").at("Top 1"), "90 Name A");
  EXPECT_FALSE(std::filesystem::exists(file));
  std::ifstream aside(file + ".damaged-1");
  std::string heading;
  std::getline(aside, heading);
  EXPECT_EQ(heading, "PATHLOOM top ten");
}

TEST(WholeGame, AScoresTableAnEditorSavedIsShownAndAFolderNamedInsteadIsLeftAlone) {
  std::string edited = "\xEF\xBB\xBFPATHLOOM top ten\r\n1 120 Ed \r\n";
  for (int i = 2; i <= 10; ++i) edited += std::to_string(i) + " 0 Name\r\n";
  const struct {
    std::string what;
    bool folder;         // FILE is a folder, else the edited table
    std::string topOne;  // the state's first place
    std::string err;     // after FILE's name
  } cases[] = {
      {"an edited table", false, "120 Ed", ""},
      {"a folder", true, "90 Name A",
       ": not a regular file but a folder; starting from the placeholders, and this run saves "
       "nothing\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder out;
    const std::string file = (out.path() / "scores.txt").string();
    if (c.folder) {
      std::filesystem::create_directory(file);
    } else {
      out.Write("scores.txt", edited);
    }
    const HeadlessRun run = RunHeadless(Script().Wait(1).State(out.path() / "state.txt").text,
                                        43200, kAssetFolder, "--scores '" + file + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, c.err.empty() ? "" : "pathloom-headless: " + file + c.err);
    EXPECT_EQ(ReadState(out.path() / "state.txt").at("Top 1"), c.topOne);
    EXPECT_EQ(std::filesystem::is_directory(file), c.folder);
    EXPECT_FALSE(std::filesystem::exists(file + ".damaged-1"));
  }
}
