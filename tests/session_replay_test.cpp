// A session played in the window (SDL's dummy driver, keys put into its event queue) and
// recorded, then replayed by pathloom-headless: the same states and screens at the same points,
// with keys pressed right before and right after timer ticks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <sys/wait.h>

#include "flow/game_flow.h"
#include "game/game.h"
#include "game/state_dump.h"
#include "platform/files/asset_file.h"
#include "platform/machine/fatal_error.h"
#include "platform/session/headless_script.h"
#include "platform/files/png_writer.h"
#include "platform/session/script_replay.h"
#include "platform/backends/sdl_backend.h"
#include "platform/session/session_recorder.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr double kSecondsPerTick = 65536.0 / 1193182.0;

// One press of the player's: the key, how long after the press before it, and where it falls
// against the timer tick: that far from the first tick boundary after the pause.
struct Press {
  std::string key;  // a key text as PollKey gives it; "" closes the window
  double pause;
  double fromTick;
};

// Through the menu and the set-up (countdown 5), into a play with moves near tick boundaries,
// the walk, the end screen, and the window closed.
std::vector<Press> Session() {
  const std::string up = std::string(1, '\0') + 'H', down = std::string(1, '\0') + 'P';
  const std::string left = std::string(1, '\0') + 'K', right = std::string(1, '\0') + 'M';
  std::vector<Press> presses = {{"\r", 1.0, 0.0002}, {"\r", 0.3, -0.0003}, {"\r", 0.3, 0.0004}};
  for (int i = 0; i < 5; ++i) presses.push_back({left, 0.15, i % 2 == 0 ? -0.0002 : 0.0002});
  presses.push_back({"\r", 0.3, 0.0});
  presses.push_back({"\r", 0.3, -0.0004});
  const std::string moves[] = {right, down, " ", "\r", left, up, "\r", " ", down, down,
                               "\r", right, " ", up, "\r", left};
  const double sides[] = {-0.0003, 0.0003, -0.0001, 0.0001, -0.0008, 0.0008};
  int n = 0;
  for (const std::string& key : moves) presses.push_back({key, 0.12, sides[n++ % 6]});
  presses.push_back({"x", 0.2, -0.0002});
  presses.push_back({"\r", 7.0, 0.0003});
  presses.push_back({"", 2.5, 0.0});
  return presses;
}

// The player's hands between the recorder (or a replay) and the window: each press is put into
// the window's event queue at its moment; when recording, a state and a shot are taken through
// the recorder just before each key.
class Player : public Backend {
 public:
  Player(SdlBackend& window, std::vector<Press> presses, fs::path folder)
      : window_(window), presses_(std::move(presses)), folder_(std::move(folder)) {
    PlanNext(window_.Now());
  }
  void Attach(SessionRecorder& recorder) { recorder_ = &recorder; }
  int Snapshots() const { return snapshots_; }

  double Now() override { return window_.Now(); }
  void Pump(ScreenServices& screen) override {
    PressDue();
    window_.Pump(screen);
  }
  void Wait(ScreenServices& screen, double until, bool wakeOnKey) override {
    // A wait for a key may sleep on to the next retrace.
    if (next_ < presses_.size() && at_ < until + (wakeOnKey ? 1.0 / 70 : 0)) {
      // Sleep to just before the moment, then look at the clock until it comes.
      if (window_.Now() < at_ - 0.003) window_.Wait(screen, at_ - 0.003, false);
      while (window_.Now() < at_) window_.Pump(screen);
      PressDue();
      window_.Pump(screen);
      return;
    }
    window_.Wait(screen, until, wakeOnKey);
  }
  void LeaveGraphics() override { window_.LeaveGraphics(); }

 private:
  void PlanNext(double after) {
    if (next_ >= presses_.size()) return;
    const double from = after + presses_[next_].pause;
    at_ = std::ceil(from / kSecondsPerTick) * kSecondsPerTick + presses_[next_].fromTick;
  }

  void PressDue() {
    if (next_ >= presses_.size() || window_.Now() < at_) return;
    const std::string& key = presses_[next_].key;
    if (key.empty()) {
      // The window closes before the game's clock reaches any later moment: no snapshot.
      SdlBackend::QueueClose();
    } else {
      if (recorder_ != nullptr) {
        const std::string name = std::to_string(++snapshots_);
        recorder_->AddSnapshot(ScriptEvent::EventKind::State, (folder_ / ("state" + name + ".txt")).string());
        recorder_->AddSnapshot(ScriptEvent::EventKind::Shot, (folder_ / ("shot" + name + ".png")).string());
      }
      SdlBackend::QueueKeyPress(key);
    }
    ++next_;
    PlanNext(at_);
  }

  SdlBackend& window_;
  std::vector<Press> presses_;
  fs::path folder_;
  SessionRecorder* recorder_ = nullptr;
  std::size_t next_ = 0;
  double at_ = 0;
  int snapshots_ = 0;
};

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The times of the key lines of a recorded script, in seconds of the time of day.
std::vector<double> KeyTimes(const std::string& script) {
  std::istringstream lines(script);
  std::vector<double> times;
  double now = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string command;
    double seconds = 0;
    words >> command >> seconds;
    if (command == "clock" || command == "wait") now += seconds;
    if (command == "key") times.push_back(now);
  }
  return times;
}

}  // namespace

TEST(SessionReplay, AWindowSessionRecordedReplaysHeadlessStateByStateAndScreenByScreen) {
  TempFolder folder;
  const fs::path window = folder.path() / "window";
  const fs::path replay = folder.path() / "replay";
  fs::create_directories(window);
  fs::create_directories(replay);
  const fs::path script = folder.path() / "session.script";
  fs::current_path(PATHLOOM_SOURCE_DIR "/assets");
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  int snapshots = 0;
  {
    SdlBackend sdl;
    Player player(sdl, Session(), replay);
    SessionRecorder recorder(player, script.string());
    player.Attach(recorder);
    auto game = std::make_unique<Game>(recorder);
    // The window's snapshots go to a folder of their own; the replay writes the names given.
    recorder.SetActionHook([&](const ScriptEvent& event) {
      const fs::path path = window / fs::path(event.Argument).filename();
      if (event.Kind == ScriptEvent::EventKind::Shot) WriteScreenPng(path.string(), *game);
      if (event.Kind == ScriptEvent::EventKind::State) WriteWholeFile(path.string(), DumpState(*game));
    });
    EXPECT_THROW(RunGame(*game), ProgramExit);
    snapshots = player.Snapshots();
  }
  ASSERT_EQ(snapshots, static_cast<int>(Session().size()) - 1);
  const std::string command = "'" PATHLOOM_HEADLESS "' '" + script.string() + "' > '" +
                              (folder.path() / "out.txt").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Slurp(folder.path() / "out.txt");
  std::set<std::string> boards;
  bool walked = false;
  for (int i = 1; i <= snapshots; ++i) {
    const std::string name = std::to_string(i);
    const std::string windowState = Slurp(window / ("state" + name + ".txt"));
    ASSERT_FALSE(windowState.empty()) << "snapshot " << i;
    EXPECT_EQ(Slurp(replay / ("state" + name + ".txt")), windowState) << "snapshot " << i;
    EXPECT_EQ(Slurp(replay / ("shot" + name + ".png")), Slurp(window / ("shot" + name + ".png")))
        << "snapshot " << i;
    boards.insert(windowState.substr(windowState.find("Board 1")));
    walked = walked || windowState.find("\nCountdown -1\n") != std::string::npos;
  }
  // The session really played: the Board changed under the moves and the walk began.
  EXPECT_GE(boards.size(), 3u);
  EXPECT_TRUE(walked);
  // Keys landed within a millisecond before a timer tick and within one after.
  int before = 0;
  int after = 0;
  for (double time : KeyTimes(Slurp(script))) {
    const double fromTick = time - std::round(time / kSecondsPerTick) * kSecondsPerTick;
    before += fromTick < 0 && fromTick > -0.001;
    after += fromTick >= 0 && fromTick < 0.001;
  }
  EXPECT_GT(before, 2);
  EXPECT_GT(after, 2);
}

TEST(SessionReplay, ASessionLeftThroughExitGameReplaysToTheFarewell) {
  TempFolder folder;
  const fs::path script = folder.path() / "session.script";
  fs::current_path(PATHLOOM_SOURCE_DIR "/assets");
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  const std::string down = std::string(1, '\0') + 'P';
  {
    SdlBackend sdl;
    Player player(sdl, {{down, 1.0, 0.0002}, {down, 0.2, -0.0002}, {down, 0.2, 0.0}, {"\r", 0.2, 0.0}},
                  folder.path());
    SessionRecorder recorder(player, script.string());
    player.Attach(recorder);
    auto game = std::make_unique<Game>(recorder);
    EXPECT_THROW(RunGame(*game), ProgramExit);
  }
  const std::string recorded = Slurp(script);
  EXPECT_NE(recorded.find("# the game ended itself here\nwait 1.0"), std::string::npos) << recorded;
  // The line after the clock names the version that recorded the session.
  const std::size_t afterClock = recorded.find('\n', recorded.find("\nclock ") + 1) + 1;
  EXPECT_EQ(recorded.substr(afterClock, recorded.find('\n', afterClock) - afterClock),
            RecordingVersionLine());
  EXPECT_TRUE(RecordingVersionLine().starts_with("# pathloom 1.")) << RecordingVersionLine();
  const std::string command = "'" PATHLOOM_HEADLESS "' '" + script.string() + "' > '" +
                              (folder.path() / "out.txt").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(Slurp(folder.path() / "out.txt").find("Thanx for playing this game!"), std::string::npos)
      << Slurp(folder.path() / "out.txt");
}

TEST(SessionReplay, AReplayInTheWindowStopsAtEscapeTwiceInARowAndNotAtOne) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  fs::current_path(PATHLOOM_SOURCE_DIR "/assets");
  SdlBackend sdl;
  const double start = sdl.Now();
  Player player(sdl, {{"\x1b", 1.0, 0.0}, {"x", 0.2, 0.0}, {"\x1b", 0.2, 0.0}, {"\x1b", 0.2, 0.0}}, ".");
  ScriptReplay replay(player, 43200, ParseHeadlessScript("wait 1\nkey ENTER\nwait 100\n"));
  auto game = std::make_unique<Game>(replay);
  EXPECT_THROW(RunGame(*game), ProgramExit);
  // The second ESC in a row, about 1.6 s in, stopped a replay of 101 s.
  EXPECT_GT(sdl.Now() - start, 1.5);
  EXPECT_LT(sdl.Now() - start, 10.0);
}
