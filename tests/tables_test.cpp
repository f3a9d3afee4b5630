// The start-up tables: movement curves, top ten, menu, Board border, score and gradient tables,
// and the tile-set file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/tables.h"
#include "platform/machine/fatal_error.h"
#include "fatal_message.h"
#include "temp_folder.h"
#include "test_screen.h"

namespace {

// Twelve plain records: "picK,Title K,K".
std::string PlainTileSet(int records = 12) {
  // Numbering starts at 1 like the table indices, and the rating repeats the number, so record 7
  // reads "pic7", "Title 7", 7 and a shifted field shows at once. Passing 11 makes a file one
  // record short.
  std::string text;
  for (int k = 1; k <= records; ++k) {
    text += "pic" + std::to_string(k) + ",Title " + std::to_string(k) + "," +
            std::to_string(k) + "\n";
  }
  return text;
}

// A game with its tables built from a tile-set file in a scratch working folder.
struct TablesGame : TestGame {
  // The file has to be in the folder before InitTables runs, since InitTables reads tileset.dat
  // from the working folder and stops with a fatal error when it is missing. The folder member is
  // already built when this body starts.
  TablesGame() {
    folder.Write("tileset.dat", PlainTileSet());
    InitTables(game);
  }
  TempFolder folder;
  const Tables& tables() const { return game.tables; }
};

// A position inside a tile, in pixels from the tile's top left corner.
struct Point {
  float x, y;
};

}  // namespace

// Checks points 1 and 30 of a curve, the ends of the range these tests walk. Entering code 5 from
// the left starts at (2, 15) and finishes at (15, 29), so the way out is the bottom side.
TEST(MoveCurves, BendsRunFromJustInsideTheEntryToJustInsideTheExit) {
  // Codes 4 to 7 appear twice, once from either open side: 4 joins right and down, 5 left and
  // down, 6 right and up, 7 left and up.
  const struct {
    char side;
    int code;
    Point first, last;
    char exit;
  } cases[] = {
      {'l', 5, {2, 15}, {15, 29}, 'd'},  {'l', 7, {2, 15}, {15, 1}, 'u'},
      {'r', 4, {28, 15}, {15, 29}, 'd'}, {'r', 6, {28, 15}, {15, 1}, 'u'},
      {'u', 6, {15, 2}, {29, 15}, 'r'},  {'u', 7, {15, 2}, {1, 15}, 'l'},
      {'d', 4, {15, 28}, {29, 15}, 'r'}, {'d', 5, {15, 28}, {1, 15}, 'l'},
  };
  TablesGame t;
  for (const auto& c : cases) {
    const MoveCurve* curve = FindMoveCurve(t.tables(), c.side, c.code);
    // ASSERT ends the test on a missing curve, before the checks below would follow a null
    // pointer.
    ASSERT_NE(curve, nullptr) << c.side << c.code;
    EXPECT_EQ(curve->X[1], c.first.x) << c.side << c.code;
    EXPECT_EQ(curve->Y[1], c.first.y) << c.side << c.code;
    EXPECT_EQ(curve->X[30], c.last.x) << c.side << c.code;
    EXPECT_EQ(curve->Y[30], c.last.y) << c.side << c.code;
    EXPECT_EQ(curve->ExitSide, c.exit) << c.side << c.code;
  }
}

// Both ways through code 5 come from one pair of tables, one for the way forward and one for the
// sidestep. The full-size entry ArcTurn[30] is 29; its half, 14.5, goes to 14, so the last point
// from the left lies at y = 15 + 14 = 29.
TEST(MoveCurves, TheBendFromTheLeftFollowsTheHalvedArcTables) {
  // Half of each arc entry, halves going to the even neighbour (4.5 -> 4, 7.5 -> 8).
  const float advance[30] = {2, 2, 3, 4, 4, 5, 6, 6, 7, 8, 8, 9, 10, 10, 10,
                             11, 12, 12, 12, 13, 13, 14, 14, 14, 14, 14, 14, 15, 15, 15};
  const float turn[30] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 3, 4, 4, 4, 4,
                          5, 6, 6, 7, 8, 8, 8, 10, 10, 10, 12, 12, 13, 14, 14};
  TablesGame t;
  const MoveCurve* down = FindMoveCurve(t.tables(), 'l', 5);
  const MoveCurve* leftFromBelow = FindMoveCurve(t.tables(), 'd', 5);
  ASSERT_NE(down, nullptr);
  ASSERT_NE(leftFromBelow, nullptr);
  // The curves count from 1 and the lists here from 0, hence i - 1. From below the two tables
  // trade axes and run backwards: point 1 is (15 - 0, 30 - 2) = (15, 28) and point 30 is (15 - 14,
  // 30 - 15) = (1, 15).
  for (std::size_t i = 1; i <= 30; ++i) {
    EXPECT_EQ(down->X[i], advance[i - 1]) << i;
    EXPECT_EQ(down->Y[i], 15 + turn[i - 1]) << i;
    EXPECT_EQ(leftFromBelow->X[i], 15 - turn[i - 1]) << i;
    EXPECT_EQ(leftFromBelow->Y[i], 30 - advance[i - 1]) << i;
  }
}

TEST(MoveCurves, StraightsRunAlongTheMiddleLine) {
  // Code 3, the crossing, is listed with the straights because it too leads to the opposite side.
  const struct { char side; int code; bool horizontal; bool rising; char exit; } cases[] = {
      {'l', 1, true, true, 'r'},  {'r', 1, true, false, 'l'},
      {'u', 2, false, true, 'd'}, {'d', 2, false, false, 'u'},
      {'l', 3, true, true, 'r'},  {'d', 3, false, false, 'u'},
  };
  TablesGame t;
  for (const auto& c : cases) {
    const MoveCurve* curve = FindMoveCurve(t.tables(), c.side, c.code);
    ASSERT_NE(curve, nullptr) << c.side << c.code;
    for (std::size_t i = 1; i <= 30; ++i) {
      // A rising walk runs from 1 to 30; a falling one takes 31 - i, so it runs from 30 down to 1.
      const float along = c.rising ? static_cast<float>(i) : static_cast<float>(31 - i);
      EXPECT_EQ(c.horizontal ? curve->X[i] : curve->Y[i], along) << c.side << c.code << i;
      EXPECT_EQ(c.horizontal ? curve->Y[i] : curve->X[i], 15) << c.side << c.code << i;
    }
    EXPECT_EQ(curve->ExitSide, c.exit);
  }
}

TEST(MoveCurves, TheExitIsPassableLikeTheCrossing) {
  TablesGame t;
  for (char side : {'l', 'r', 'u', 'd'}) {
    const MoveCurve* crossing = FindMoveCurve(t.tables(), side, 3);
    ASSERT_NE(crossing, nullptr) << side;
    // Pointers are compared, so codes 9 and 10 must lead to the very curve of the crossing; an
    // equal copy would fail.
    EXPECT_EQ(FindMoveCurve(t.tables(), side, 9), crossing) << side;
    EXPECT_EQ(FindMoveCurve(t.tables(), side, 10), crossing) << side;
  }
  // The crossing in turn shares the curves of the straights: code 1 across, code 2 up and down.
  EXPECT_EQ(FindMoveCurve(t.tables(), 'l', 3), FindMoveCurve(t.tables(), 'l', 1));
  EXPECT_EQ(FindMoveCurve(t.tables(), 'u', 3), FindMoveCurve(t.tables(), 'u', 2));
}

// Null is the answer for a closed side, and also for codes such as -1 and 99 and for the letters x
// and capital L. Codes 9 and 10 are absent from the lists of the four real sides because they can
// be crossed from there.
TEST(MoveCurves, SidesAShapeDoesNotHaveLeadNowhere) {
  const struct { char side; std::vector<int> codes; } cases[] = {
      {'l', {0, 2, 4, 6, 8, 11, 12, 20, -1, 99}},
      {'r', {0, 2, 5, 7, 8, 11, 12, 20}},
      {'u', {0, 1, 4, 5, 8, 11, 12, 20}},
      {'d', {0, 1, 6, 7, 8, 11, 12, 20}},
      {'x', {1, 2, 3, 4, 5, 6, 7, 9, 10}},
      {'L', {1, 3, 5}},
  };
  TablesGame t;
  for (const auto& c : cases) {
    for (int code : c.codes) {
      EXPECT_EQ(FindMoveCurve(t.tables(), c.side, code), nullptr) << c.side << code;
    }
  }
}

TEST(InitTables, BuildsTheFixedTables) {
  HeadlessBackend backend;
  Game game(backend);
  // Values unlike the expected results are planted first, so the later checks for character 1 and
  // board value 20 show that InitTables writes them.
  game.ChosenCharacter = 7;
  game.board(3, 3) = 5;
  TempFolder folder;
  folder.Write("tileset.dat", PlainTileSet());
  InitTables(game);
  const Tables& tables = game.tables;
  for (std::size_t i = 1; i <= 10; ++i) {
    EXPECT_EQ(game.topTen.TopNames[i], std::string("Name ") + static_cast<char>('A' + i - 1));
    // Scores fall by ten a place, from 90 for "Name A" down to 0 for "Name J".
    EXPECT_EQ(game.topTen.TopScores[i], 100.0f - 10.0f * static_cast<float>(i));
  }
  EXPECT_EQ(game.topTen.TopNames[10], "Name J");
  EXPECT_EQ(tables.MenuLabels[1], "PLAY GAME!");
  EXPECT_EQ(tables.MenuLabels[2], "ABOUT GAME");
  EXPECT_EQ(tables.MenuLabels[3], "HOW TO PLAY");
  EXPECT_EQ(tables.MenuLabels[4], "EXIT GAME");
  for (int x = 0; x < 8; ++x) {
    for (int y = 0; y < 8; ++y) EXPECT_EQ(game.board(x, y), 20) << x << "," << y;
  }
  // These are the arc entries before halving: 3 becomes 1.5 and then 2, the first advance of the
  // bend from the left.
  EXPECT_EQ(tables.ArcAdvance[1], 3);
  EXPECT_EQ(tables.ArcAdvance[10], 15);
  EXPECT_EQ(tables.ArcAdvance[30], 30);
  EXPECT_EQ(tables.ArcTurn[16], 10);
  EXPECT_EQ(tables.ArcTurn[30], 29);
  EXPECT_EQ(tables.RotateMap, "2135746");
  const float wave[10] = {-2, -1, 0, 1, 2, 1, 0, -1, -2, -1};
  for (std::size_t i = 1; i <= 10; ++i) {
    EXPECT_EQ(tables.ScoreWaveStep[i], -1) << i;
    EXPECT_EQ(tables.ScoreWave[i], wave[i - 1]) << i;
  }
  EXPECT_EQ(tables.ScoreColours, "UTSRQPONMLKJIHGFEDCBABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(game.ChosenCharacter, 1);
  EXPECT_EQ(tables.GradientChoice, 5);
}

TEST(InitTables, GradientPresets) {
  const GradientRow rows[8] = {
      {36, 11, 0, 2.4f, 2.4f, 1.3f}, {0, 0, 0, 1.3f, 1.3f, 1.3f}, {13, 43, 63, 2.5f, 1, 0},
      {43, 13, 63, 1, 2.5f, 0},      {63, 13, 43, 0, 2.5f, 1},    {63, 13, 0, 0, 2.5f, 0},
      {0, 20, 0, 0, 2, 0},           {0, 20, 0, 0, 2, 0},
  };
  TablesGame t;
  for (std::size_t row = 0; row < 11; ++row) {
    // Rows 8 to 10 hold no preset and must come out as zeros.
    const GradientRow expected = row < 8 ? rows[row] : GradientRow{};
    const GradientRow& got = t.tables().GradientPreset[row];
    EXPECT_EQ(got.StartRed, expected.StartRed) << row;
    EXPECT_EQ(got.StartGreen, expected.StartGreen) << row;
    EXPECT_EQ(got.StartBlue, expected.StartBlue) << row;
    EXPECT_EQ(got.StepRed, expected.StepRed) << row;
    EXPECT_EQ(got.StepGreen, expected.StepGreen) << row;
    EXPECT_EQ(got.StepBlue, expected.StepBlue) << row;
  }
}

// The twelve records go through one read, so a rule that takes too much or too little of a field
// also upsets the records after it. A rating is the number its field starts with, or 0 without
// one: "4 stars" gives 4, "hard" gives 0.
TEST(TileSet, FieldRules) {
  const struct {
    const char* record;
    const char* picture;
    const char* title;
    float rating;
  } cases[] = {
      {"forest,Deep Forest,7", "forest", "Deep Forest", 7},
      {"  sea ,   Open sea  ,  3", "sea", "Open sea", 3},  // blanks around unquoted fields
      {"lakes,\"Rivers, lakes\",5", "lakes", "Rivers, lakes", 5},
      {"\"town\" old,\"  Town \" x,2", "town", "  Town ", 2},  // after a quote, to the comma
      {"dunes,Dunes,4 stars", "dunes", "Dunes", 4},
      {"ice,Ice,hard", "ice", "Ice", 0},
      {"moon,Moon,2.5", "moon", "Moon", 2.5f},
      {"mars,Mars,", "mars", "Mars", 0},
      {"void,Void,-3", "void", "Void", -3},
      {"cave\nCave\n6", "cave", "Cave", 6},  // the fields one per line
      {"farm,Farm,  +8x", "farm", "Farm", 8},
      {"last,The End,10", "last", "The End", 10},
  };
  std::string text;
  for (const auto& c : cases) text += std::string(c.record) + "\n";
  // Reading must stop after the twelfth record, so neither this further record nor the line of
  // empty fields may show in the tables.
  text += "never,read,99\n,,\n";
  Tables tables;
  TextFile file = TextFileFromString("tileset.dat", text);
  ReadTileSet(tables, file);
  // With fewer than twelve cases the surplus lines would be read as records, and cases[k - 1]
  // would run past the end of the array.
  static_assert(std::size(cases) == 12);
  for (std::size_t k = 1; k <= 12; ++k) {
    const auto& c = cases[k - 1];
    EXPECT_EQ(tables.ScenarioPicture[k], c.picture) << c.record;
    EXPECT_EQ(tables.ScenarioTitle[k], c.title) << c.record;
    EXPECT_EQ(tables.ScenarioRating[k], c.rating) << c.record;
  }
}

TEST(TileSet, AFileEndingBeforeTheTwelfthRecordStops) {
  const std::string shortFiles[] = {
      "",
      PlainTileSet(11),
      PlainTileSet(11) + "pic12,Title 12",  // the last record without its rating
  };
  for (const auto& text : shortFiles) {
    Tables tables;
    TextFile file = TextFileFromString("tileset.dat", text);
    const std::string message = FatalMessage([&] { ReadTileSet(tables, file); });
    // Searching backwards from position 0 can match at the start alone, so the message has to
    // begin with the file name.
    EXPECT_EQ(message.rfind("tileset.dat: ", 0), 0u) << message;
    EXPECT_NE(message.find("past end"), std::string::npos) << message;
  }
  Tables complete;
  // The last rating has no line break after it: the end of the file closes the field, and the
  // record counts as whole.
  TextFile exact = TextFileFromString("tileset.dat", PlainTileSet(11) + "pic12,Title 12,12");
  ReadTileSet(complete, exact);
  EXPECT_EQ(complete.ScenarioRating[12], 12);
}

TEST(InitTables, ReadsTheTileSetFromTheWorkingFolder) {
  TablesGame t;
  EXPECT_EQ(t.tables().ScenarioPicture[1], "pic1");
  EXPECT_EQ(t.tables().ScenarioTitle[12], "Title 12");
  EXPECT_EQ(t.tables().ScenarioRating[7], 7);

  TestGame missing;
  // Made after t's folder, so the second InitTables looks here and finds no tileset.dat.
  TempFolder empty;
  EXPECT_EQ(FatalMessage([&] { InitTables(missing.game); }), "tileset.dat: file not found");
}
