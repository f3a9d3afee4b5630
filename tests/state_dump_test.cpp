// The game state as "Name value" lines: field order, number forms, Board rows and top ten.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/state_dump.h"
#include "test_screen.h"

namespace {

// A newline at the very end adds no empty line, while an empty line in the middle would be
// counted. The line counts in the tests below rest on this.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(StateDump, FieldsComeInOrderWithTheirValues) {
  TestGame t;
  Game& g = t.game;
  // Neighbouring fields get different values, so two lines that changed places do not match.
  g.play.Outcome = -1;
  g.play.Score = 120;
  g.play.Countdown = 7;
  g.play.CursorX = 2;
  g.play.CursorY = 6;
  g.play.EmptyX = 4;
  g.play.EmptyY = 5;
  g.play.ExitX = 6;
  g.play.ExitY = 3;
  g.play.CharCellX = 1;
  g.play.CharCellY = 2;
  g.play.CharStep = 17;
  g.ChosenScenario = 11;
  g.ChosenCharacter = 9;
  g.CountdownSetting = 25;
  g.MenuChoice = 3;
  const std::vector<std::string> lines = Lines(DumpState(g));
  const std::vector<std::string> expected = {
      "Outcome -1",      "Score 120",          "Countdown 7",          "CursorX 2",
      "CursorY 6",       "EmptyX 4",           "EmptyY 5",             "ExitX 6",
      "ExitY 3",         "CharCellX 1",        "CharCellY 2",          "CharStep 17",
      "ChosenScenario 11", "ChosenCharacter 9", "CountdownSetting 25", "MenuChoice 3"};
  ASSERT_GE(lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]);
  // After the 16 fields come 6 Board rows and 10 top ten lines, 32 in all. The tests below index
  // into these 32.
  EXPECT_EQ(lines.size(), expected.size() + 6 + 10);
}

// Minus zero loses its sign, 0.1f is shown in its short form, and 1e20f is written out in full as
// the value a float really holds.
TEST(StateDump, NumbersAreDecimalsWithoutExponentAndWholeValuesWithoutPoint) {
  const struct {
    float value;
    const char* shown;
  } cases[] = {{0.0f, "0"},       {-0.0f, "0"},         {10.0f, "10"},
               {-1.0f, "-1"},     {0.25f, "0.25"},      {12.5f, "12.5"},
               {0.1f, "0.1"},     {1234567.0f, "1234567"}, {1e20f, "100000002004087734272"},
               {3e-7f, "0.0000003"}};
  for (const auto& c : cases) {
    TestGame t;
    t.game.play.Score = c.value;
    // Score is the second field, so its line has index 1.
    EXPECT_EQ(Lines(DumpState(t.game))[1], std::string("Score ") + c.shown);
  }
}

TEST(StateDump, BoardRowsListColumnsOneToSix) {
  TestGame t;
  for (int x = 0; x < 8; ++x) {
    // Cell (3, 2) holds 32, so a dump with columns and rows exchanged would show.
    for (int y = 0; y < 8; ++y) t.game.board(x, y) = x * 10 + y;  // column in the tens
  }
  const std::vector<std::string> lines = Lines(DumpState(t.game));
  ASSERT_EQ(lines.size(), 32u);
  // Row y is at index 15 + y. The first number is the row itself, then come the cells of columns 1
  // to 6. The border cells 1 and 71 are left out.
  EXPECT_EQ(lines[16], "Board 1 11 21 31 41 51 61");
  EXPECT_EQ(lines[18], "Board 3 13 23 33 43 53 63");
  EXPECT_EQ(lines[21], "Board 6 16 26 36 46 56 66");
}

TEST(StateDump, TopTenLinesKeepTheWholeName) {
  TestGame t;
  // The top ten counts from 1, and place i is at line index 21 + i. Scores fall from 900 to 0.
  for (std::size_t i = 1; i <= 10; ++i) {
    t.game.topTen.TopNames[i] = "P" + std::to_string(i);
    t.game.topTen.TopScores[i] = static_cast<float>(1000 - 100 * static_cast<int>(i));
  }
  // Two spaces inside the name must both survive.
  t.game.topTen.TopNames[2] = "ANNA  B";
  t.game.topTen.TopScores[3] = 650.5f;
  t.game.topTen.TopNames[10] = "";
  const std::vector<std::string> lines = Lines(DumpState(t.game));
  ASSERT_EQ(lines.size(), 32u);
  EXPECT_EQ(lines[22], "Top 1 900 P1");
  EXPECT_EQ(lines[23], "Top 2 800 ANNA  B");
  EXPECT_EQ(lines[24], "Top 3 650.5 P3");
  EXPECT_EQ(lines[30], "Top 9 100 P9");
  // An empty name still leaves the space after the score.
  EXPECT_EQ(lines[31], "Top 10 0 ");
}
