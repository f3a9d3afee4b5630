// Replacing a file atomically: a kill between writing and renaming, and two programs writing
// one file at once, always leave a whole file; the temporary files of killed saves are removed
// by the next; a link is kept and its file replaced; setting a file aside never replaces another.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "fatal_message.h"
#include "platform/files/safe_file.h"
#include "temp_folder.h"

namespace {

// Runs body in a child process and returns how it ended (the raw wait status).
template <typename Body>
int InChild(Body body) {
  const pid_t child = fork();
  if (child == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

}  // namespace

TEST(SafeFile, ReplacingWritesTheWholeFileAndLeavesNothingBeside) {
  TempFolder folder;
  ReplaceFileAtomically("data.txt", "first\n");
  ReplaceFileAtomically("data.txt", "second, longer\n");
  EXPECT_EQ(FileBytes("data.txt"), "second, longer\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
  EXPECT_EQ(FatalMessage([] { ReplaceFileAtomically("missing/data.txt", "x"); })
                .substr(0, 61),
            "missing/data.txt: cannot save it: cannot make a temporary fil");
}

// A name of up to 255 bytes, the most a folder entry may have, can be saved: the temporary
// file's name cuts the name short to fit, and the temporary files of killed saves of it are
// still found and removed.
TEST(SafeFile, NamesUpToTheLongestAFolderTakesAreSavedAndTheirKilledSavesCleanedUp) {
  for (const std::size_t length : {243u, 244u, 245u, 250u, 255u}) {
    SCOPED_TRACE(length);
    TempFolder folder;
    const std::string name(length, 'n');
    ReplaceFileAtomically(name, "first\n");
    InChild([&] { ReplaceFileAtomically(name, "killed\n", [] { raise(SIGKILL); }); });
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2);
    ReplaceFileAtomically(name, "second\n");
    EXPECT_EQ(FileBytes(name), "second\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
  }
}

TEST(SafeFile, AProgramKilledBetweenWritingAndRenamingLeavesTheOldFileWhole) {
  TempFolder folder;
  ReplaceFileAtomically("data.txt", "old table\n");
  const int status = InChild([] {
    ReplaceFileAtomically("data.txt", "new table\n", [] { raise(SIGKILL); });
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_EQ(FileBytes("data.txt"), "old table\n");
  // The new bytes reached their temporary file in full; a later save goes on as usual.
  int temporaries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (entry.path().filename().string().starts_with("data.txt.tmp-")) {
      ++temporaries;
      EXPECT_EQ(FileBytes(entry.path()), "new table\n");
    }
  }
  EXPECT_EQ(temporaries, 1);
  ReplaceFileAtomically("data.txt", "newer table\n");
  EXPECT_EQ(FileBytes("data.txt"), "newer table\n");
}

TEST(SafeFile, ASaveRemovesTheTemporaryFilesOfKilledSavesAndNotThoseOfARunningOne) {
  TempFolder folder;
  ReplaceFileAtomically("data.txt", "old table\n");
  const auto temporaries = [] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("data.txt.tmp-")) names.insert(name);
    }
    return names;
  };
  const auto killedSave = [](const std::string& bytes) {
    InChild([&] { ReplaceFileAtomically("data.txt", bytes, [] { raise(SIGKILL); }); });
  };
  // Each save removes what the killed one before it left: one is left, the last.
  for (int i = 1; i <= 3; ++i) killedSave("killed " + std::to_string(i) + "\n");
  ASSERT_EQ(temporaries().size(), 1u);
  EXPECT_EQ(FileBytes(*temporaries().begin()), "killed 3\n");

  // A save that is still running: stopped before its rename until told to go on.
  int go[2] = {};
  int ready[2] = {};
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(ready), 0);
  const pid_t running = fork();
  if (running == 0) {
    ReplaceFileAtomically("data.txt", "running\n", [&] {
      char byte = 0;
      if (write(ready[1], "r", 1) != 1 || read(go[0], &byte, 1) != 1) _exit(3);
    });
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  const std::set<std::string> runningOnly = temporaries();
  ASSERT_EQ(runningOnly.size(), 1u);
  EXPECT_EQ(FileBytes(*runningOnly.begin()), "running\n");

  // Names of another pattern, or of another file, are no temporary files of this one's saves.
  const std::vector<std::string> others = {"data.txt.tmp-notes", "data.txt.tmp-ABC-EF",
                                           "data.txt.tmp-ABCDEFG", "other.txt.tmp-ABCDEF"};
  for (const std::string& name : others) folder.Write(name, "keep\n");
  killedSave("killed 4\n");
  ReplaceFileAtomically("data.txt", "new table\n");
  EXPECT_EQ(FileBytes("data.txt"), "new table\n");
  std::set<std::string> expected = runningOnly;
  for (const std::string& name : others) {
    if (name.starts_with("data.txt.tmp-")) expected.insert(name);
  }
  EXPECT_EQ(temporaries(), expected);
  for (const std::string& name : others) EXPECT_EQ(FileBytes(name), "keep\n") << name;
  EXPECT_EQ(FileBytes(*runningOnly.begin()), "running\n");

  // The running save ends as usual, replacing the table with its own.
  ASSERT_EQ(write(go[1], "g", 1), 1);
  int status = 0;
  waitpid(running, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(FileBytes("data.txt"), "running\n");
  for (int end : {go[0], go[1], ready[0], ready[1]}) close(end);
}

TEST(SafeFile, ALinkStaysAndTheFileItLeadsToIsReplacedBesideIt) {
  TempFolder folder;
  folder.Write("synced/data.txt", "old table\n");
  std::filesystem::create_symlink("synced/data.txt", "data.txt");
  const int status = InChild([] {
    ReplaceFileAtomically("data.txt", "new table\n", [] { raise(SIGKILL); });
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  // The temporary file was made beside the file, so that the rename stays in its folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("synced"), {}), 2);
  ReplaceFileAtomically("data.txt", "newer table\n");
  EXPECT_EQ(std::filesystem::read_symlink("data.txt"), "synced/data.txt");
  EXPECT_EQ(FileBytes("synced/data.txt"), "newer table\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("synced"), {}), 1);
  // Set aside beside it too, the link left to lead to the next save.
  EXPECT_EQ(SetFileAside("data.txt"), "synced/data.txt.damaged-1");
  EXPECT_TRUE(std::filesystem::is_symlink("data.txt"));
  EXPECT_EQ(FileBytes("synced/data.txt.damaged-1"), "newer table\n");
  std::filesystem::create_symlink("data.txt", "loop.txt");
  std::filesystem::remove("data.txt");
  std::filesystem::create_symlink("loop.txt", "data.txt");
  EXPECT_EQ(FatalMessage([] { ReplaceFileAtomically("data.txt", "x"); }),
            "data.txt: cannot save it: cannot follow the link (Too many levels of symbolic "
            "links)");
}

TEST(SafeFile, TwoProgramsSavingOneFileNeverLeaveItTorn) {
  TempFolder folder;
  const std::string a(3000, 'a');
  const std::string b(1000, 'b');
  ReplaceFileAtomically("data.txt", a);
  // Two writers run at once while this process reads the file over and over.
  pid_t writers[2] = {};
  for (int w = 0; w < 2; ++w) {
    writers[w] = fork();
    if (writers[w] == 0) {
      for (int i = 0; i < 200; ++i) ReplaceFileAtomically("data.txt", w == 0 ? a : b);
      _exit(0);
    }
  }
  int torn = 0;
  int reads = 0;
  int status = 0;
  while (waitpid(writers[0], &status, WNOHANG) == 0) {
    const std::string seen = FileBytes("data.txt");
    torn += seen != a && seen != b;
    ++reads;
  }
  EXPECT_EQ(WEXITSTATUS(status), 0);
  waitpid(writers[1], &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_GT(reads, 0);
  EXPECT_EQ(torn, 0);
  const std::string last = FileBytes("data.txt");
  EXPECT_TRUE(last == a || last == b);
}

TEST(SafeFile, SettingAsideTakesTheFirstFreeNameAndReplacesNothing) {
  TempFolder folder;
  folder.Write("data.txt", "third");
  folder.Write("data.txt.damaged-1", "first");
  folder.Write("data.txt.damaged-3", "other");
  EXPECT_EQ(SetFileAside("data.txt"), "data.txt.damaged-2");
  EXPECT_EQ(FileBytes("data.txt.damaged-1"), "first");
  EXPECT_EQ(FileBytes("data.txt.damaged-2"), "third");
  EXPECT_EQ(FileBytes("data.txt.damaged-3"), "other");
  EXPECT_FALSE(std::filesystem::exists("data.txt"));
  EXPECT_EQ(FatalMessage([] { SetFileAside("data.txt"); }),
            "data.txt: cannot set it aside (No such file or directory)");
}
