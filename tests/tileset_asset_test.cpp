// Tests of the committed tile-set list tileset.dat: every entry names a picture and fits the list.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "game/tables.h"
#include "gfx/vector_font.h"
#include "platform/files/text_file.h"
#include "test_screen.h"

namespace {

// Twelve lines make twelve entries, numbered from 1: the loops below run from k = 1 to this value,
// and slot 0 of the table arrays is never looked at.
constexpr int kRecords = 12;
constexpr int kListed = 8;        // the scenario list offers entries 1 to 8
constexpr float kTitleRoom = 70;  // pixels between a title's column and the next
constexpr float kMostIcons = 10;  // the list draws at most ten difficulty icons

std::string SourcePath(const std::string& relative) {
  return std::string(PATHLOOM_SOURCE_DIR) + "/" + relative;
}

// Passes the committed file through ReadTileSet, so the tests below judge the entries as the
// tables hold them and not the raw text.
Tables ReadCommittedList() {
  Tables tables;
  TextFile file = OpenTextFile(SourcePath("assets/tileset.dat"));
  ReadTileSet(tables, file);
  return tables;
}

TEST(TileSetAsset, HoldsExactlyTwelveRecordsOnePerLine) {
  TextFile file = OpenTextFile(SourcePath("assets/tileset.dat"));
  int lines = 0;
  while (!AtEndOfFile(file)) {
    const std::string line = ReadLine(file);
    // The counter is raised only after this check, hence the + 1 that makes the message count
    // lines from 1.
    EXPECT_FALSE(line.empty()) << "blank line " << lines + 1;
    ++lines;
  }
  EXPECT_EQ(lines, kRecords);
}

TEST(TileSetAsset, EveryEntryNamesAPictureOfTheAssets) {
  const Tables tables = ReadCommittedList();
  for (int k = 1; k <= kRecords; ++k) {
    const std::string& stem = tables.ScenarioPicture[static_cast<std::size_t>(k)];
    EXPECT_TRUE(std::filesystem::is_regular_file(SourcePath("assets/pic/" + stem + ".txt")))
        << "entry " << k << " names the missing picture '" << stem << "'";
  }
}

TEST(TileSetAsset, ListedScenariosAreDistinctWithShortTitlesAndRatingsOfOneToTen) {
  const Tables tables = ReadCommittedList();
  TestGame test;
  Gfx& gfx = test.game;
  LoadVectorFont(gfx, SourcePath("assets/HAETTEN"));
  // Must be set before TextWidth is called, so that titles are measured in the weight they are
  // drawn in.
  gfx.text.TextBold = 1;  // the list draws its titles bold
  std::set<std::string> pictures, titles;
  for (int k = 1; k <= kListed; ++k) {
    SCOPED_TRACE("entry " + std::to_string(k));
    const auto index = static_cast<std::size_t>(k);
    const std::string& title = tables.ScenarioTitle[index];
    EXPECT_FALSE(title.empty());
    // Two separate limits: ten bytes, and 70 pixels on the next line. A ten-letter title averaging
    // more than 7 pixels a letter passes this one and fails the other.
    EXPECT_LE(title.size(), 10u) << title;
    EXPECT_LE(TextWidth(gfx, title), kTitleRoom) << title;
    // The second member of insert's result is false when the value was in the set already, which
    // is how a repeated picture shows.
    EXPECT_TRUE(pictures.insert(tables.ScenarioPicture[index]).second)
        << tables.ScenarioPicture[index] << " is listed twice";
    EXPECT_TRUE(titles.insert(title).second) << title << " is listed twice";
    const float rating = tables.ScenarioRating[index];
    EXPECT_GE(rating, 1);
    EXPECT_LE(rating, kMostIcons);
  }
}

}  // namespace
