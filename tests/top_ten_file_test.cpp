// The saved top ten: its text, reading it back as written or as an editor left it, the damage it
// refuses, and the store over real files (the file storage) that sets a damaged file aside,
// leaves alone what it cannot read or is no file, follows a link to its file, and replaces a
// sound one atomically. Two programs sharing one table: top_ten_sharing_test.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fatal_message.h"
#include "game/top_ten_entry.h"
#include "ordinary_user.h"
#include "placeholder_table.h"
#include "platform/files/safe_file.h"
#include "scores/top_ten_file.h"
#include "scores/file_storage.h"
#include "scores/top_ten_keyed_store.h"
#include "temp_folder.h"

namespace {

// The placeholder text with one line (0 the heading, 1 to 10 the places) replaced.
std::string WithLine(int index, const std::string& line) {
  std::istringstream in(PlaceholderText());
  std::string text;
  int i = 0;
  // Every line gets a line feed back, so the result ends with one even if the source did not. A
  // carriage return or a missing field in the replacement goes in as it stands, which lets the
  // cases below build damaged lines.
  for (std::string current; std::getline(in, current); ++i) text += (i == index ? line : current) + "\n";
  return text;
}

// The text with every line feed made a carriage return and a line feed, as Windows editors write.
std::string Crlf(const std::string& text) {
  std::string crlf;
  // Only line feeds are changed. A text whose last line has none therefore ends without a carriage
  // return too, and one of the editor cases below relies on that.
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return crlf;
}

}  // namespace

TEST(TopTenFile, TextHoldsOnePlaceALineAndReadsBack) {
  TopTen table = Placeholders();
  table.TopScores[1] = 250;
  // The name is exactly 12 characters with its blank, the longest that the parser accepts.
  table.TopNames[1] = " Ada Lovelac";  // a leading blank is the player's own
  table.TopNames[2] = "";
  const std::string text = TopTenText(table);
  // The inner find gives the first line feed and the outer one the second, so the cut holds the
  // heading and the first place. Two blanks follow 250 there: one separates the fields and the
  // other begins the name.
  EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
            "PATHLOOM top ten\n1 250  Ada Lovelac\n");
  // The line feed in front ties the match to the start of a line, and the one behind it shows that
  // the tenth place is ended like the others.
  EXPECT_NE(text.find("\n10 0 Name J\n"), std::string::npos) << text;
  const TopTen back = ParseTopTenText(text);
  EXPECT_EQ(back.TopNames, table.TopNames);
  EXPECT_EQ(back.TopScores, table.TopScores);
}

TEST(TopTenFile, WhatAnEditorLeavesReadsAsTheTableAndWritesBackInTheOneForm) {
  const std::string good = PlaceholderText();
  // This drops one byte and counts on the written text ending in a line feed.
  const std::string withoutLastLineFeed = good.substr(0, good.size() - 1);
  TopTen emptyThird = Placeholders();
  emptyThird.TopNames[3] = "";
  TopTen leadingBlankThird = Placeholders();
  leadingBlankThird.TopNames[3] = " Ada";
  std::string blanksAtEnds;
  // Each round takes one line, from at up to its line feed at end, and adds blanks before putting
  // the feed back. The heading, where at is 0, gets a blank and a tab, and each place gets two
  // blanks.
  for (std::size_t at = 0, end; (end = good.find('\n', at)) != std::string::npos; at = end + 1) {
    blanksAtEnds += good.substr(at, end - at) + (at == 0 ? " \t" : "  ") + "\n";
  }
  // A case pairs a text with the table it must read as. For the name with blanks at its end, "3 70
  // Ada  " gives " Ada": the first blank after the score is the separator, the second belongs to
  // the name, and the two at the end are dropped. Blanks at the front of a name thus count and
  // those at its end do not.
  const struct {
    std::string what;
    std::string text;
    TopTen table;
  } cases[] = {
      {"the written text", good, Placeholders()},
      {"carriage returns", Crlf(good), Placeholders()},
      {"a byte-order mark", "\xEF\xBB\xBF" + good, Placeholders()},
      {"a byte-order mark and carriage returns", "\xEF\xBB\xBF" + Crlf(good), Placeholders()},
      {"a blank line after the table", good + "\n", Placeholders()},
      {"blank lines after the table", Crlf(good) + "\r\n  \n\t", Placeholders()},
      {"blanks at the ends of lines", blanksAtEnds, Placeholders()},
      {"no last line feed", withoutLastLineFeed, Placeholders()},
      {"no last line feed, carriage returns", Crlf(good).substr(0, Crlf(good).size() - 1),
       Placeholders()},
      {"no last line feed and carriage return", Crlf(withoutLastLineFeed), Placeholders()},
      {"an empty name without its blank", WithLine(3, "3 70"), emptyThird},
      {"an empty name", WithLine(3, "3 70 "), emptyThird},
      {"a name's blanks at its end", WithLine(3, "3 70  Ada  "), leadingBlankThird},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TopTen read;
    const std::string message = FatalMessage([&] { read = ParseTopTenText(c.text); });
    // This must hold before the comparisons, since a failed parse leaves read as a default table.
    // A failure here ends the whole test, so later cases are not run.
    ASSERT_EQ(message, "(no error)");
    EXPECT_EQ(read.TopNames, c.table.TopNames);
    EXPECT_EQ(read.TopScores, c.table.TopScores);
    // Saved again, it is the writer's own text.
    EXPECT_EQ(TopTenText(read), TopTenText(c.table));
  }
}

TEST(TopTenFile, DamagedOrForeignTextIsRefusedWithWhatIsWrong) {
  const std::string good = PlaceholderText();
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "line 1: the line does not end (the file is cut short)"},
      {"[scores]\n", "line 1: not a PATHLOOM top ten"},
      {" " + good, "line 1: not a PATHLOOM top ten"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF" + good, "line 1: not a PATHLOOM top ten"},
      {good.substr(0, good.find("\n4 ") + 1), "line 5: place 4 is missing"},
      {good + "11 0 Extra\n", "line 12: more than ten places"},
      {good + "\n11 0 Extra\n", "line 12: more than ten places"},
      {WithLine(3, ""), "line 4: does not start with place 3 and a blank"},
      // Torn inside a line: a line before the tenth place without its line feed.
      {good.substr(0, 11), "line 1: the line does not end (the file is cut short)"},
      {good.substr(0, good.find("\n4 ") + 4),
       "line 5: the line does not end (the file is cut short)"},
      {Crlf(good).substr(0, Crlf(good).find("\n4 ") + 4), "line 5: the line does not end"},
      {good.substr(0, good.find("\n10 ") + 4), "line 11: does not start with place 10 and a blank"},
      {WithLine(3, "2 70 Name C"), "line 4: does not start with place 3 and a blank"},
      {WithLine(3, "03 70 Name C"), "line 4: does not start with place 3"},
      {WithLine(3, "3\t70 Name C"), "line 4: does not start with place 3"},
      {WithLine(3, "3 75 Name C"), "line 4: the score is not a whole number of tens"},
      {WithLine(3, "3 -70 Name C"), "line 4: the score is not a whole number of tens"},
      {WithLine(3, "3 070 Name C"), "line 4: the score is not a whole number of tens"},
      {WithLine(3, "3 7e1 Name C"), "line 4: the score is not a whole number of tens"},
      {WithLine(1, "1 100000 Name A"), "line 2: the score is not a whole number of tens"},
      {WithLine(3, "3 90 Name C"), "line 4: the score is higher than the one of the place above"},
      {WithLine(3, "3 70 Name\tC"), "line 4: the name holds a byte outside 32 to 126"},
      // Carriage returns end lines, so two of them leave empty lines inside the table.
      {WithLine(3, "3 70 Name C\r\r"), "line 5: does not start with place 4 and a blank"},
      {WithLine(3, "3 70 N\xc3\xa4me"), "line 4: the name holds a byte outside 32 to 126"},
      {WithLine(3, "3 70 Thirteen char"), "line 4: the name is longer than 12 characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The parsed table is dropped, as only the message counts. A text wrongly accepted yields "(no
    // error)", which matches none of the expected beginnings.
    const std::string message = FatalMessage([&] { ParseTopTenText(c.text); });
    // Only as many bytes as the expected text has are compared, so a case may give just the
    // beginning of a message.
    EXPECT_EQ(message.substr(0, c.message.size()), c.message) << message;
  }
}

TEST(FileStorage, NoFileGivesNothingAndASaveMakesIt) {
  TempFolder folder;
  std::ostringstream messages;
  auto store = FileStore("scores.txt", messages);
  EXPECT_FALSE(store.Load());
  TopTen table = Placeholders();
  table.TopScores[1] = 120;
  table.TopNames[1] = "Bo";
  store.Save(table);
  EXPECT_EQ(FileBytes("scores.txt"), TopTenText(table));
  // A second store does the reading, so the table must come from the file and not from anything
  // the first store remembers.
  const auto loaded = FileStore("scores.txt", messages).Load();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->TopNames[1], "Bo");
  EXPECT_EQ(messages.str(), "");
  // Nothing is left beside it: no temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
}

TEST(FileStorage, ADamagedFileIsReportedSetAsideAndNeverWrittenOver) {
  TempFolder folder;
  folder.Write("scores.txt", "not a table\n");
  // With the first set-aside name taken, the damaged file must go to number 2. If the taken name
  // were reused, the older copy would be lost.
  folder.Write("scores.txt.damaged-1", "an older damaged file\n");
  std::ostringstream messages;
  auto store = FileStore("scores.txt", messages);
  EXPECT_FALSE(store.Load());
  EXPECT_EQ(messages.str(),
            "scores.txt: damaged, line 1: not a PATHLOOM top ten (the first line is not "
            "\"PATHLOOM top ten\"); starting from the placeholders\n"
            "scores.txt: the old file is kept as scores.txt.damaged-2\n");
  EXPECT_EQ(FileBytes("scores.txt.damaged-1"), "an older damaged file\n");
  EXPECT_EQ(FileBytes("scores.txt.damaged-2"), "not a table\n");
  // Setting aside moves the file, so its name is free until the next save. That save can then
  // write without touching the damaged text.
  EXPECT_FALSE(std::filesystem::exists("scores.txt"));
  store.Save(Placeholders());
  EXPECT_EQ(FileBytes("scores.txt"), PlaceholderText());
  EXPECT_EQ(FileBytes("scores.txt.damaged-2"), "not a table\n");
}

TEST(FileStorage, AFileTooLargeForATableIsSetAsideTooAndALinkToItStays) {
  const struct {
    std::string what;
    std::function<void(const TempFolder&)> make;
    std::string aside;  // the name the large file is kept under
  } cases[] = {
      {"a large file", [](const TempFolder& f) { f.Write("scores.txt", std::string(5000, 'x')); },
       "scores.txt.damaged-1"},
      // Set aside beside the file the link leads to, so that the next save goes there too.
      {"a link to a large file",
       [](const TempFolder& f) {
         f.Write("synced/scores.txt", std::string(5000, 'x'));
         std::filesystem::create_symlink("synced/scores.txt", "scores.txt");
       },
       "synced/scores.txt.damaged-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a folder of its own, so no copy set aside by an earlier case pushes the
    // number past 1.
    TempFolder folder;
    c.make(folder);
    // Noted before Load, so the last check can tell whether the name is still the kind of entry it
    // was at the start.
    const bool link = std::filesystem::is_symlink("scores.txt");
    std::ostringstream messages;
    auto store = FileStore("scores.txt", messages);
    EXPECT_FALSE(store.Load());
    // The messages name the file as the caller gave it, but the copy by where it really lies,
    // which for the link is inside synced.
    EXPECT_EQ(messages.str(),
              "scores.txt: too large for a top ten (5000 bytes); starting from the placeholders\n"
              "scores.txt: the old file is kept as " + c.aside + "\n");
    EXPECT_EQ(FileBytes(c.aside), std::string(5000, 'x'));
    // The exists call follows links, so in the second case false means that the target has gone
    // while the link may still be there, leading nowhere. The save below has to fill that target
    // again.
    EXPECT_FALSE(std::filesystem::exists("scores.txt"));
    store.Save(Placeholders());
    EXPECT_EQ(FileBytes("scores.txt"), PlaceholderText());
    EXPECT_EQ(std::filesystem::is_symlink("scores.txt"), link);
  }
}

namespace {

// What a folder holds, for telling whether anything in it changed: each name, what it is, its
// inode, size, mode and bytes (a link's target), one a line; a sub-folder's names too.
std::string Inventory(const std::filesystem::path& folder) {
  std::string inventory;
  // With an error code given, the iterator reports trouble here instead of throwing, and the loop
  // ends at the first error.
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator entries(
           folder, std::filesystem::directory_options::skip_permission_denied, error), end;
       !error && entries != end; entries.increment(error)) {
    const std::string name = entries->path().string();
    struct stat status {};
    // Unlike stat, lstat describes a link itself and not its target, so a link replaced by a file
    // shows in the mode and the inode.
    lstat(name.c_str(), &status);
    inventory += name + " " + std::to_string(status.st_mode) + " " + std::to_string(status.st_ino) +
                 " " + std::to_string(status.st_size) + " ";
    if (S_ISLNK(status.st_mode)) inventory += std::filesystem::read_symlink(name).string();
    // Bytes are read from regular files alone: opening a pipe that has no writer would block the
    // test.
    if (S_ISREG(status.st_mode)) inventory += FileBytes(name);
    inventory += "\n";
  }
  return inventory;
}

}  // namespace

TEST(FileStorage, WhatIsNoTableFileOrCannotBeReadIsLeftAsItIsAndNothingIsSaved) {
  // Each case expects this ending, so Load must both report the trouble and announce that saving
  // is off.
  const std::string none = "; starting from the placeholders, and this run saves nothing\n";
  const struct {
    std::string what;
    std::function<void(const TempFolder&)> make;
    std::string message;
    // Cases that leave out the path get this default. Only the one with the missing folder gives
    // its own.
    std::string path = "scores.txt";
  } cases[] = {
      {"a folder", [](const TempFolder&) { std::filesystem::create_directory("scores.txt"); },
       "scores.txt: not a regular file but a folder" + none},
      {"a link to a folder",
       [](const TempFolder&) {
         std::filesystem::create_directory("data");
         std::filesystem::create_symlink("data", "scores.txt");
       },
       "scores.txt: not a regular file but a folder" + none},
      {"a pipe", [](const TempFolder&) { ASSERT_EQ(mkfifo("scores.txt", 0644), 0); },
       "scores.txt: not a regular file but a pipe" + none},
      // The system's "keep nothing" device, named through a link so that no test can move it.
      {"a link to a device",
       [](const TempFolder&) { std::filesystem::create_symlink("/dev/null", "scores.txt"); },
       "scores.txt: not a regular file but a device" + none},
      {"a sound table that cannot be read",
       [](const TempFolder& f) {
         // The file is written first and its permissions removed after, as the write needs them.
         f.Write("scores.txt", PlaceholderText());
         std::filesystem::permissions("scores.txt", std::filesystem::perms::none);
       },
       "scores.txt: cannot read the top ten (Permission denied)" + none},
      {"a link into a folder that cannot be looked in",
       [](const TempFolder& f) {
         // The file has to be inside before the folder is closed. The link lies outside it, so the
         // link can be found but its target cannot be reached.
         f.Write("locked/scores.txt", PlaceholderText());
         std::filesystem::permissions("locked", std::filesystem::perms::none);
         std::filesystem::create_symlink("locked/scores.txt", "scores.txt");
       },
       "scores.txt: cannot read the top ten (Permission denied)" + none},
      // The kernel answers a read of this process's own memory at offset 0 with an I/O error.
      {"a file that fails when read",
       [](const TempFolder&) { std::filesystem::create_symlink("/proc/self/mem", "scores.txt"); },
       "scores.txt: cannot read the top ten (Input/output error)" + none},
      {"a link to itself",
       [](const TempFolder&) { std::filesystem::create_symlink("scores.txt", "scores.txt"); },
       "scores.txt: cannot read the top ten (Too many levels of symbolic links)" + none},
      // Told at start, not at the first save.
      {"no folder to save in", [](const TempFolder&) {},
       "missing/scores.txt: cannot keep the top ten in missing (No such file or directory)" + none,
       "missing/scores.txt"},
      {"a link into no folder",
       [](const TempFolder&) { std::filesystem::create_symlink("gone/scores.txt", "scores.txt"); },
       "scores.txt: cannot keep the top ten in gone (No such file or directory)" + none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    c.make(folder);
    // Taken after the case is set up and before the store exists, so any difference later comes
    // from Load or Save.
    const std::string before = Inventory(".");
    std::ostringstream messages;
    {
      // Refused as the system refuses a user who is not root, also when the tests run as root.
      OrdinaryUserPermissions ordinary;
      auto store = FileStore(c.path, messages);
      EXPECT_FALSE(store.Load());
      // Save must stay silent as well as leave the folder alone: the messages are compared whole,
      // and the expected text is just the line that Load reports.
      store.Save(Placeholders());
    }
    EXPECT_EQ(messages.str(), c.message);
    // A file rewritten with the same bytes through a rename would still differ here, by its inode.
    EXPECT_EQ(Inventory("."), before);
    // A folder that cannot be looked in cannot be removed either.
    if (std::filesystem::is_directory("locked")) {
      std::filesystem::permissions("locked", std::filesystem::perms::owner_all);
    }
  }
}

TEST(FileStorage, AFileBehindALinkIsReadAndSavedThereAndTheLinkStays) {
  // The folder's path is not known while the table of cases is built, so this marker stands in for
  // it and the loop below swaps it out.
  const std::string absolute = "/ABSOLUTE/";  // a target below the test's folder, by its whole path
  const struct {
    std::string what;
    // A relative target counts from the folder that holds the link. In the link to a link,
    // synced/link.txt points at scores.txt and so means synced/scores.txt, not the first link
    // again.
    std::vector<std::pair<std::string, std::string>> links;  // name, target
    bool tableThere;
  } cases[] = {
      {"a link into another folder", {{"scores.txt", "synced/scores.txt"}}, true},
      {"a link by its whole path", {{"scores.txt", absolute + "synced/scores.txt"}}, true},
      {"a link to a link",
       {{"scores.txt", "synced/link.txt"}, {"synced/link.txt", "scores.txt"}},
       true},
      {"a link to no file yet", {{"scores.txt", "synced/scores.txt"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    std::filesystem::create_directory("synced");
    TopTen before = Placeholders();
    before.TopNames[1] = "Before";
    if (c.tableThere) folder.Write("synced/scores.txt", TopTenText(before));
    std::vector<std::pair<std::string, std::string>> links;
    for (const auto& [name, target] : c.links) {
      const bool whole = target.starts_with(absolute);
      // Cutting the whole marker, its last slash included, leaves synced/scores.txt, a relative
      // path. Joined with a leading slash, it would replace the folder's path instead of extending
      // it.
      links.emplace_back(name, whole ? (folder.path() / target.substr(absolute.size())).string()
                                     : target);
      // A link may be made before its target exists, so the links can be created in the order
      // listed, the outer one first.
      std::filesystem::create_symlink(links.back().second, name);
    }
    std::ostringstream messages;
    auto store = FileStore("scores.txt", messages);
    const auto loaded = store.Load();
    EXPECT_EQ(loaded.has_value(), c.tableThere);
    if (loaded) {
      EXPECT_EQ(loaded->TopNames[1], "Before");
    }
    // Starts from the table made above and not from the loaded one, so the case with no file yet
    // saves the same text as the others.
    TopTen after = before;
    after.TopNames[1] = "After";
    store.Save(after);
    EXPECT_EQ(messages.str(), "");
    EXPECT_EQ(FileBytes("synced/scores.txt"), TopTenText(after));
    // These are the targets after the marker was swapped out, the ones really given to the links.
    // Each must read back unchanged, which fails if a save replaces a link by a file.
    for (const auto& [name, target] : links) {
      ASSERT_TRUE(std::filesystem::is_symlink(name)) << name;
      EXPECT_EQ(std::filesystem::read_symlink(name).string(), target);
    }
    // Nothing is left beside the link or the file: no temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2);
    const auto linksInSynced = std::count_if(c.links.begin(), c.links.end(), [](const auto& link) {
      return link.first.starts_with("synced/");
    });
    // The table is one entry and each link placed in synced adds another: 1 + 1 = 2 for the link
    // to a link, and 1 for the other cases.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("synced"), {}), 1 + linksInSynced);
  }
}

TEST(FileStorage, AFileThatCannotBeSetAsideIsLeftAloneAndNothingIsSaved) {
  TempFolder folder;
  folder.Write("locked/scores.txt", "damaged\n");
  // Without write permission on the folder its file can still be opened and read, but not renamed.
  // Load therefore finds the damage and then fails to set the file aside.
  std::filesystem::permissions("locked", std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_exec);
  std::ostringstream messages;
  {
    // Folder permissions bind root too, for as long as this lives.
    OrdinaryUserPermissions ordinary;
    auto store = FileStore("locked/scores.txt", messages);
    EXPECT_FALSE(store.Load());
    // After the failed move the damaged text is still under its own name, so this save must be
    // dropped or it would overwrite the one copy.
    store.Save(Placeholders());
  }
  std::filesystem::permissions("locked", std::filesystem::perms::owner_all);
  EXPECT_EQ(FileBytes("locked/scores.txt"), "damaged\n");
  // Searched for and not compared whole, as the report of the damage itself comes before it.
  EXPECT_NE(messages.str().find("locked/scores.txt: cannot set it aside (Permission denied); "
                                "the top ten of this run is not saved\n"),
            std::string::npos)
      << messages.str();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("locked"), {}), 1);
}

TEST(FileStorage, AProgramKilledWhileSavingLeavesATableTheNextRunReads) {
  TempFolder folder;
  std::ostringstream messages;
  TopTen before = Placeholders();
  before.TopNames[1] = "Before";
  FileStore("scores.txt", messages).Save(before);
  TopTen after = before;
  after.TopNames[1] = "After";
  // The child is a copy of this process with the same working folder, so both use the same
  // scores.txt.
  const pid_t child = fork();
  if (child == 0) {
    // Stopped for good between writing the new table and renaming it into place.
    ReplaceFileAtomically("scores.txt", TopTenText(after), [] { raise(SIGKILL); });
    // Reached only if the child survives the replacement. It then ends without running destructors
    // or the test framework's own exit, and the parent's check for a signal fails.
    _exit(0);
  }
  int status = 0;
  // The parent waits here so that it reads the file after the child has ended, and learns from
  // status how it ended.
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  const auto loaded = FileStore("scores.txt", messages).Load();
  ASSERT_TRUE(loaded);
  // The new text had not been renamed into place, so the name still leads to the complete old
  // table, and no damage is reported.
  EXPECT_EQ(loaded->TopNames[1], "Before");
  EXPECT_EQ(messages.str(), "");
}

TEST(FileStorage, AReadOnlyStoreReadsTheTableAndNeverChangesTheFile) {
  // A sound table, a damaged one and none: read (or reported) as ever, and left as they are.
  const struct {
    const char* what;
    // Also the expected state at the end: the file must hold exactly these bytes, or must not
    // exist when there are none.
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
    auto store = FileStore("scores.txt", messages, TopTenKeyedStore::Use::ReadOnly);
    const auto loaded = store.Load();
    // A table is expected only when there is a text and no complaint. The damaged case fails the
    // first half and the case without a file fails the second.
    EXPECT_EQ(loaded.has_value(), c.message.empty() && c.text.has_value());
    if (loaded) {
      EXPECT_EQ(loaded->TopNames[1], "Ada");
    }
    TopTen table = Placeholders();
    // This name differs from the file's Ada, so a save that got through would show in the bytes
    // compared below.
    table.TopNames[1] = "Replayed";
    store.Save(table);
    // Load has already written whatever message is expected, so the ignored save must add none,
    // even for a sound table.
    EXPECT_EQ(messages.str(), c.message);
    EXPECT_EQ(std::filesystem::exists("scores.txt"), c.text.has_value());
    if (c.text) {
      EXPECT_EQ(FileBytes("scores.txt"), *c.text);
    }
    // One entry with a file and none without: neither a set-aside copy nor a temporary file may
    // appear.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), c.text ? 1 : 0);
  }
}
