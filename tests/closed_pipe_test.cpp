// Every program with standard error a pipe closed at its other end (`pathloom ... 2>&1 | true`):
// its messages are lost, the program is not. Each is given a line it must refuse, so that its
// first write goes to the closed pipe, and must end with its own status, not by SIGPIPE.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "headless_run.h"
#include "program_files.h"
#include "temp_folder.h"

extern char** environ;

namespace {

// Runs program with arguments, standard error (and output) a pipe whose reading end is closed
// before it starts; the raw status of waitpid.
int RunWithClosedPipe(const std::string& program, const std::vector<std::string>& arguments) {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  close(ends[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

}  // namespace

TEST(ClosedPipe, EveryProgramRefusesABadCommandLineWithItsOwnStatus) {
  const auto programs = Programs();
  ASSERT_GE(programs.size(), 8u);
  for (const auto& [name, path] : programs) {
    const int status = RunWithClosedPipe(path, {"--no-such-option"});
    ASSERT_TRUE(WIFEXITED(status)) << name << " ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 2) << name;
  }
}

// The game goes on after a message it could not deliver: the script's state line is written.
TEST(ClosedPipe, TheGameGoesOnAfterAMessageTheClosedPipeLost) {
  TempFolder folder;
  folder.Write("run.script", "wait 1\nstate state.txt\n");
  std::filesystem::create_directory(folder.path() / "a-folder");
  const int status = RunWithClosedPipe(
      PATHLOOM_HEADLESS, {"--data", kAssetFolder, "--scores", "a-folder", "run.script"});
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadState((folder.path() / "state.txt").string()).count("MenuChoice"), 1u);
}
