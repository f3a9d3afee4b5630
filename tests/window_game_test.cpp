// The window game run for real on SDL's dummy driver: what it refuses before anything is opened,
// how it names a recording it cannot make, a replay that leaves the top ten's file alone, and
// the signals that end it its normal way; and on X (Xvfb), a replay that ends as it should.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "headless_run.h"
#include "ordinary_user.h"
#include "temp_folder.h"
#include "x_screen.h"

namespace {

namespace fs = std::filesystem;

// How long a game that should end by itself, or show that it runs, is given before the test
// gives up on it (only a broken game takes this long).
constexpr auto kGiveUp = std::chrono::seconds(20);

// The window game, started in a folder of its own with SDL's dummy driver; standard error goes
// to a file beside it.
class WindowGame {
 public:
  WindowGame(const fs::path& folder, const std::vector<std::string>& arguments,
             bool asOrdinaryUser = false)
      : err_(folder / "game-err.txt") {
    pid_ = fork();
    if (pid_ != 0) return;
    // The child: the folder, the driver, standard error, the permissions; then the game.
    if (chdir(folder.c_str()) != 0) _exit(120);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int out = open("/dev/null", O_WRONLY);
    if (err < 0 || out < 0 || dup2(err, 2) < 0 || dup2(out, 1) < 0) _exit(121);
    if (asOrdinaryUser && !DropPermissionOverridesForPrograms()) _exit(122);
    std::vector<char*> argv = {const_cast<char*>(PATHLOOM_WINDOW_GAME)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(123);
  }
  ~WindowGame() {
    if (pid_ > 0 && !finished_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  WindowGame(const WindowGame&) = delete;
  WindowGame& operator=(const WindowGame&) = delete;

  // Waits until the file holds text, while the game runs; false when it never does.
  bool WaitForText(const fs::path& file, const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + kGiveUp;
    while (std::chrono::steady_clock::now() < end) {
      if (FileBytes(file).find(text) != std::string::npos) return true;
      if (waitpid(pid_, &status_, WNOHANG) == pid_) {
        finished_ = true;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void Signal(int signal) { kill(pid_, signal); }
  // The game's exit status once it has ended (-1 for a game a signal ended); a game still
  // running after kGiveUp is stopped and counts as -2.
  int Finish() {
    const auto end = std::chrono::steady_clock::now() + kGiveUp;
    while (!finished_ && std::chrono::steady_clock::now() < end) {
      finished_ = waitpid(pid_, &status_, WNOHANG) == pid_;
      if (!finished_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!finished_) return -2;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }
  std::string Err() const { return FileBytes(err_); }

 private:
  fs::path err_;
  pid_t pid_ = -1;
  int status_ = 0;
  bool finished_ = false;
};

}  // namespace

TEST(WindowGame, ScoresAndRecordNamingOneFileAreRefusedBeforeAnythingIsOpened) {
  const struct {
    const char* what;
    const char* scores;
    const char* record;
  } cases[] = {
      {"the same name", "scores.txt", "scores.txt"},
      {"another spelling", "scores.txt", "./sub/../scores.txt"},
      {"a symbolic link to it", "scores.txt", "link.txt"},
      {"a hard link to it", "hard.txt", "scores.txt"},
      {"a file not made yet, two spellings", "new.txt", "sub/../new.txt"},
      {"a link to a file not made yet", "dangling.txt", "new.txt"},
      {"a linked folder, the file not made yet", "sub/new.txt", "folderlink/new.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    folder.Write("scores.txt", "kept as it is\n");
    fs::create_directories(folder.path() / "sub");
    fs::create_symlink("scores.txt", folder.path() / "link.txt");
    fs::create_hard_link(folder.path() / "scores.txt", folder.path() / "hard.txt");
    fs::create_symlink("new.txt", folder.path() / "dangling.txt");
    fs::create_directory_symlink("sub", folder.path() / "folderlink");
    WindowGame game(folder.path(), {"--scores", c.scores, "--record", c.record});
    EXPECT_EQ(game.Finish(), 2);
    EXPECT_TRUE(game.Err().starts_with(std::string("pathloom: --scores and --record both name ") +
                                       c.record +
                                       "; the recording would write over the top ten: give it a "
                                       "file of its own\nusage: pathloom "))
        << game.Err();
    EXPECT_EQ(FileBytes(folder.path() / "scores.txt"), "kept as it is\n");
    EXPECT_FALSE(fs::exists(folder.path() / "new.txt"));
    EXPECT_FALSE(fs::exists(folder.path() / "sub/new.txt"));
  }
  // Two files of their own are no conflict.
  TempFolder folder;
  WindowGame game(folder.path(), {"--scores", "scores.txt", "--record", "session.script"});
  EXPECT_TRUE(game.WaitForText(folder.path() / "session.script", "\nclock ")) << game.Err();
}

TEST(WindowGame, ARecordingThatCannotBeMadeIsNamedWithTheSystemsReasonBeforeTheWindowOpens) {
  const struct {
    const char* what;
    std::string record;
    bool asOrdinaryUser;  // the system's permissions refuse it (root passes by them)
    std::string reason;
  } cases[] = {
      {"a folder that does not exist", "nosuch/session.script", false, "No such file or directory"},
      {"a folder", "sub", false, "it is a folder; name a new file in it"},
      {"an earlier recording", "old.script", false,
       "the file exists, and a recording never replaces a file; name a new one"},
      {"a device", "/dev/full", false,
       "the file exists, and a recording never replaces a file; name a new one"},
      {"a folder that may not be written", "readonly/session.script", true, "Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    folder.Write("old.script", "wait 1\n");
    fs::create_directories(folder.path() / "sub");
    fs::create_directories(folder.path() / "readonly");
    fs::permissions(folder.path() / "readonly", fs::perms(0555));
    WindowGame game(folder.path(), {"--record", c.record}, c.asOrdinaryUser);
    EXPECT_EQ(game.Finish(), 1);
    const std::string path =
        c.record.starts_with("/") ? c.record : (folder.path() / c.record).string();
    EXPECT_EQ(game.Err(), "pathloom: " + path + ": cannot make the recording (" + c.reason + ")\n");
    EXPECT_EQ(FileBytes(folder.path() / "old.script"), "wait 1\n");
    EXPECT_TRUE(fs::is_directory(folder.path() / "sub"));
  }
}

TEST(WindowGame, AReplayShowsTheTopTenAndLeavesItsFileAsItIs) {
  TempFolder folder;
  const std::string damaged = "PATHLOOM top ten\n1 95 Cheat\n";
  folder.Write("scores.txt", damaged);
  folder.Write("short.script", "wait 0.2\n");
  WindowGame game(folder.path(), {"--replay", "short.script", "--scores", "scores.txt"});
  EXPECT_EQ(game.Finish(), 0);
  const std::string file = (folder.path() / "scores.txt").string();
  EXPECT_EQ(game.Err(), "pathloom: " + file +
                            ": damaged, line 2: the score is not a whole number of tens from 0 "
                            "to 99990; starting from the placeholders, the file left as it is\n");
  EXPECT_EQ(FileBytes(file), damaged);
  EXPECT_FALSE(fs::exists(file + ".damaged-1"));
}

TEST(WindowGame, InterruptTerminateAndHangUpEndTheGameItsNormalWay) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    TempFolder folder;
    const fs::path script = folder.path() / "session.script";
    WindowGame game(folder.path(), {"--record", "session.script"});
    ASSERT_TRUE(game.WaitForText(script, "\nclock ")) << game.Err();
    game.Signal(signal);
    EXPECT_EQ(game.Finish(), 0) << game.Err();
    // The recording got its last wait, which ends its replay where the game ended.
    std::istringstream lines(FileBytes(script));
    std::vector<std::string> words;
    for (std::string line; std::getline(lines, line);)
      words.push_back(line.substr(0, line.find(' ')));
    EXPECT_EQ(words, (std::vector<std::string>{"#", "clock", "#", "wait"})) << FileBytes(script);
  }
}

TEST(WindowGame, OnXAReplayEndsWithStatusZeroAndNoMessage) {
  // Without and with a window manager. The sanitizer build checks it for leaks, with the
  // suppressions of tests/lsan.supp for what libraries under SDL keep.
  const std::vector<HeadlessRun> runs = ShortReplaysOnX(PATHLOOM_WINDOW_GAME, "");
  ASSERT_EQ(runs.size(), 2u);
  for (const HeadlessRun& run : runs) {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
}
