// The saved top ten: its text, reading it back, the damage it refuses, and the file store that
// sets a damaged file aside and replaces a sound one atomically.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "fatal_message.h"
#include "platform/files/safe_file.h"
#include "scores/top_ten_file.h"
#include "scores/top_ten_file_store.h"
#include "temp_folder.h"

namespace {

// A table like the one the game starts from: "Name A" 90 down to "Name J" 0.
TopTen Placeholders() {
  TopTen table;
  for (int i = 1; i <= 10; ++i) {
    table.TopNames[static_cast<std::size_t>(i)] = "Name " + std::string(1, static_cast<char>('@' + i));
    table.TopScores[static_cast<std::size_t>(i)] = static_cast<float>(100 - 10 * i);
  }
  return table;
}

std::string PlaceholderText() { return TopTenText(Placeholders()); }

// The placeholder text with one line (0 the heading, 1 to 10 the places) replaced.
std::string WithLine(int index, const std::string& line) {
  std::istringstream in(PlaceholderText());
  std::string text;
  int i = 0;
  for (std::string current; std::getline(in, current); ++i) text += (i == index ? line : current) + "\n";
  return text;
}

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(TopTenFile, TextHoldsOnePlaceALineAndReadsBack) {
  TopTen table = Placeholders();
  table.TopScores[1] = 250;
  table.TopNames[1] = " Ada Lovelac";  // a leading blank is the player's own
  table.TopNames[2] = "";
  const std::string text = TopTenText(table);
  EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
            "PATHLOOM top ten\n1 250  Ada Lovelac\n");
  EXPECT_NE(text.find("\n10 0 Name J\n"), std::string::npos) << text;
  const TopTen back = ParseTopTenText(text);
  EXPECT_EQ(back.TopNames, table.TopNames);
  EXPECT_EQ(back.TopScores, table.TopScores);
}

TEST(TopTenFile, DamagedOrForeignTextIsRefusedWithWhatIsWrong) {
  const std::string good = PlaceholderText();
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "line 1: the line does not end (the file is cut short)"},
      {"[scores]\n", "line 1: not a PATHLOOM top ten"},
      {good.substr(0, good.size() - 1), "line 11: the line does not end"},
      {good.substr(0, good.find("\n4 ") + 1), "line 5: place 4 is missing"},
      {good + "11 0 Extra\n", "line 12: more than ten places"},
      {good + "\n", "line 12: more than ten places"},
      {WithLine(3, "2 70 Name C"), "line 4: does not start with place 3 and a blank"},
      {WithLine(3, "03 70 Name C"), "line 4: does not start with place 3"},
      {WithLine(3, "3\t70 Name C"), "line 4: does not start with place 3"},
      {WithLine(3, "3 75 Name C"), "line 4: the score is not a whole number of tens"},
      {WithLine(3, "3 -70 Name C"), "line 4: the score is not a whole number of tens"},
      {WithLine(3, "3 070 Name C"), "line 4: the score is not a whole number of tens"},
      {WithLine(3, "3 7e1 Name C"), "line 4: the score is not a whole number of tens"},
      {WithLine(1, "1 100000 Name A"), "line 2: the score is not a whole number of tens"},
      {WithLine(3, "3 70"), "line 4: no blank after the score"},
      {WithLine(3, "3 90 Name C"), "line 4: the score is higher than the one of the place above"},
      {WithLine(3, "3 70 Name\tC"), "line 4: the name holds a byte outside 32 to 126"},
      {WithLine(3, "3 70 Name C\r"), "line 4: the name holds a byte outside 32 to 126"},
      {WithLine(3, "3 70 N\xc3\xa4me"), "line 4: the name holds a byte outside 32 to 126"},
      {WithLine(3, "3 70 Thirteen char"), "line 4: the name is longer than 12 characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string message = FatalMessage([&] { ParseTopTenText(c.text); });
    EXPECT_EQ(message.substr(0, c.message.size()), c.message) << message;
  }
}

TEST(TopTenFileStore, NoFileGivesNothingAndASaveMakesIt) {
  TempFolder folder;
  std::ostringstream messages;
  TopTenFileStore store("scores.txt", messages);
  EXPECT_FALSE(store.Load());
  TopTen table = Placeholders();
  table.TopScores[1] = 120;
  table.TopNames[1] = "Bo";
  store.Save(table);
  EXPECT_EQ(Slurp("scores.txt"), TopTenText(table));
  const auto loaded = TopTenFileStore("scores.txt", messages).Load();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->TopNames[1], "Bo");
  EXPECT_EQ(messages.str(), "");
  // Nothing is left beside it: no temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
}

TEST(TopTenFileStore, ADamagedFileIsReportedSetAsideAndNeverWrittenOver) {
  TempFolder folder;
  folder.Write("scores.txt", "not a table\n");
  folder.Write("scores.txt.damaged-1", "an older damaged file\n");
  std::ostringstream messages;
  TopTenFileStore store("scores.txt", messages);
  EXPECT_FALSE(store.Load());
  EXPECT_EQ(messages.str(),
            "scores.txt: damaged, line 1: not a PATHLOOM top ten (the first line is not "
            "\"PATHLOOM top ten\"); starting from the placeholders\n"
            "scores.txt: the old file is kept as scores.txt.damaged-2\n");
  EXPECT_EQ(Slurp("scores.txt.damaged-1"), "an older damaged file\n");
  EXPECT_EQ(Slurp("scores.txt.damaged-2"), "not a table\n");
  EXPECT_FALSE(std::filesystem::exists("scores.txt"));
  store.Save(Placeholders());
  EXPECT_EQ(Slurp("scores.txt"), PlaceholderText());
  EXPECT_EQ(Slurp("scores.txt.damaged-2"), "not a table\n");
}

TEST(TopTenFileStore, AFileThatIsNoTableFileIsSetAsideToo) {
  const struct {
    std::string what;
    std::function<void(const TempFolder&)> make;
    std::string message;
  } cases[] = {
      {"a folder", [](const TempFolder&) { std::filesystem::create_directory("scores.txt"); },
       "scores.txt: not a regular file; starting from the placeholders\n"},
      {"a large file", [](const TempFolder& f) { f.Write("scores.txt", std::string(5000, 'x')); },
       "scores.txt: too large for a top ten (5000 bytes); starting from the placeholders\n"},
      // The kernel answers a read of this process's own memory at offset 0 with an I/O error.
      {"a file that fails when read",
       [](const TempFolder&) { std::filesystem::create_symlink("/proc/self/mem", "scores.txt"); },
       "scores.txt: cannot read it: Input/output error; starting from the placeholders\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    c.make(folder);
    std::ostringstream messages;
    EXPECT_FALSE(TopTenFileStore("scores.txt", messages).Load());
    EXPECT_EQ(messages.str(), c.message + "scores.txt: the old file is kept as scores.txt.damaged-1\n");
    EXPECT_TRUE(std::filesystem::exists("scores.txt.damaged-1"));
    EXPECT_FALSE(std::filesystem::exists("scores.txt"));
  }
}

TEST(TopTenFileStore, AFileThatCannotBeSetAsideIsLeftAloneAndNothingIsSaved) {
  if (geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind root";
  TempFolder folder;
  folder.Write("locked/scores.txt", "damaged\n");
  std::filesystem::permissions("locked", std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_exec);
  std::ostringstream messages;
  TopTenFileStore store("locked/scores.txt", messages);
  EXPECT_FALSE(store.Load());
  store.Save(Placeholders());
  std::filesystem::permissions("locked", std::filesystem::perms::owner_all);
  EXPECT_EQ(Slurp("locked/scores.txt"), "damaged\n");
  EXPECT_NE(messages.str().find("locked/scores.txt: cannot set it aside: Permission denied; "
                                "the top ten of this run is not saved\n"),
            std::string::npos)
      << messages.str();
}

TEST(TopTenFileStore, AProgramKilledWhileSavingLeavesATableTheNextRunReads) {
  TempFolder folder;
  std::ostringstream messages;
  TopTen before = Placeholders();
  before.TopNames[1] = "Before";
  TopTenFileStore("scores.txt", messages).Save(before);
  TopTen after = before;
  after.TopNames[1] = "After";
  const pid_t child = fork();
  if (child == 0) {
    // Stopped for good between writing the new table and renaming it into place.
    ReplaceFileAtomically("scores.txt", TopTenText(after), [] { raise(SIGKILL); });
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  const auto loaded = TopTenFileStore("scores.txt", messages).Load();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->TopNames[1], "Before");
  EXPECT_EQ(messages.str(), "");
}

TEST(TopTenFileStore, AReadOnlyStoreReadsTheTableAndNeverChangesTheFile) {
  // A sound table, a damaged one and none: read (or reported) as ever, and left as they are.
  const struct {
    const char* what;
    std::optional<std::string> text;  // the file's text; none when there is no file
    std::string message;
  } cases[] = {
      {"a sound table", WithLine(1, "1 90 Ada"), ""},
      {"a damaged table", std::string("not a table\n"),
       "scores.txt: damaged, line 1: not a PATHLOOM top ten (the first line is not \"PATHLOOM "
       "top ten\"); starting from the placeholders, the file left as it is\n"},
      {"no file", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    if (c.text) folder.Write("scores.txt", *c.text);
    std::ostringstream messages;
    TopTenFileStore store("scores.txt", messages, TopTenFileStore::Use::ReadOnly);
    const auto loaded = store.Load();
    EXPECT_EQ(loaded.has_value(), c.message.empty() && c.text.has_value());
    if (loaded) {
      EXPECT_EQ(loaded->TopNames[1], "Ada");
    }
    TopTen table = Placeholders();
    table.TopNames[1] = "Replayed";
    store.Save(table);
    EXPECT_EQ(messages.str(), c.message);
    EXPECT_EQ(std::filesystem::exists("scores.txt"), c.text.has_value());
    if (c.text) {
      EXPECT_EQ(Slurp("scores.txt"), *c.text);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), c.text ? 1 : 0);
  }
}
