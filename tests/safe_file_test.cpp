// Replacing a file atomically: a kill between writing and renaming, and two programs writing
// one file at once, always leave a whole file; setting a file aside never replaces another.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "fatal_message.h"
#include "platform/files/safe_file.h"
#include "temp_folder.h"

namespace {

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
  EXPECT_EQ(Slurp("data.txt"), "second, longer\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
  EXPECT_EQ(FatalMessage([] { ReplaceFileAtomically("missing/data.txt", "x"); })
                .substr(0, 61),
            "missing/data.txt: cannot save it: cannot make a temporary fil");
}

TEST(SafeFile, AProgramKilledBetweenWritingAndRenamingLeavesTheOldFileWhole) {
  TempFolder folder;
  ReplaceFileAtomically("data.txt", "old table\n");
  const int status = InChild([] {
    ReplaceFileAtomically("data.txt", "new table\n", [] { raise(SIGKILL); });
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_EQ(Slurp("data.txt"), "old table\n");
  // The new bytes reached their temporary file in full; a later save goes on as usual.
  int temporaries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (entry.path().filename().string().starts_with("data.txt.tmp-")) {
      ++temporaries;
      EXPECT_EQ(Slurp(entry.path()), "new table\n");
    }
  }
  EXPECT_EQ(temporaries, 1);
  ReplaceFileAtomically("data.txt", "newer table\n");
  EXPECT_EQ(Slurp("data.txt"), "newer table\n");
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
    const std::string seen = Slurp("data.txt");
    torn += seen != a && seen != b;
    ++reads;
  }
  EXPECT_EQ(WEXITSTATUS(status), 0);
  waitpid(writers[1], &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_GT(reads, 0);
  EXPECT_EQ(torn, 0);
  const std::string last = Slurp("data.txt");
  EXPECT_TRUE(last == a || last == b);
}

TEST(SafeFile, SettingAsideTakesTheFirstFreeNameAndReplacesNothing) {
  TempFolder folder;
  folder.Write("data.txt", "third");
  folder.Write("data.txt.damaged-1", "first");
  folder.Write("data.txt.damaged-3", "other");
  EXPECT_EQ(SetFileAside("data.txt"), "data.txt.damaged-2");
  EXPECT_EQ(Slurp("data.txt.damaged-1"), "first");
  EXPECT_EQ(Slurp("data.txt.damaged-2"), "third");
  EXPECT_EQ(Slurp("data.txt.damaged-3"), "other");
  EXPECT_FALSE(std::filesystem::exists("data.txt"));
  EXPECT_EQ(FatalMessage([] { SetFileAside("data.txt"); }),
            "data.txt: cannot set it aside: No such file or directory");
}
