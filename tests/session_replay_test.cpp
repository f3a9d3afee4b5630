// A session played in a window and recorded, then replayed by pathloom-headless: the same states
// and screens at the same points, with keys pressed right before and right after timer ticks.
// The window is one whose clock the test moves, so every run meets the ticks the same way; one
// short session in the real window (SDL's dummy driver, keys put into its event queue) shows
// that window records the same way.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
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
#include "platform/backends/sdl_backend.h"
#include "platform/files/asset_file.h"
#include "platform/files/png_writer.h"
#include "platform/machine/fatal_error.h"
#include "platform/machine/headless_backend.h"
#include "platform/machine/screen_services.h"
#include "platform/session/headless_script.h"
#include "platform/session/recording_file.h"
#include "platform/session/script_replay.h"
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

// A window whose clock the test moves: it shows nothing, and its time passes only while the game
// waits (to the wait's end), by kLookCost at each look at its events, as the game's own work
// takes time in a real window, and by kBreathCost while its host runs, as a browser's page does
// between the stretches of the start-up. Keys and the closing are queued as into SDL's event
// queue and taken at the next look.
class MovedClockWindow : public Backend {
 public:
  static constexpr double kLookCost = 0.000037;
  static constexpr double kBreathCost = 0.0041;
  // A time of day that starts no timer tick, as a real window's start seldom does.
  static constexpr double kStart = 36000.0123;

  explicit MovedClockWindow(double start = kStart) : now_(start) {}

  double Now() override { return now_; }
  void Wait(ScreenServices& screen, double until, bool wakeOnKey) override {
    Pump(screen);
    if (wakeOnKey && !screen.Keys.empty()) return;
    now_ = std::max(now_, until);
  }
  void Pump(ScreenServices& screen) override {
    now_ += kLookCost;
    if (closing_) throw ProgramExit{0};
    for (const std::string& key : queued_) PushKey(screen, key);
    queued_.clear();
  }
  void LeaveGraphics() override {}
  void Breathe() override {
    now_ += kBreathCost;
    ++breaths_;
  }

  // What the player's hands put in its way, as SdlBackend::Input gives it for the window.
  MovedClockWindow& Input() { return *this; }
  void KeyPress(const std::string& keyText) { queued_.push_back(keyText); }
  void Close() { closing_ = true; }
  // How many times the host ran.
  int Breaths() const { return breaths_; }

 private:
  double now_;
  int breaths_ = 0;
  std::vector<std::string> queued_;
  bool closing_ = false;
};

// The player's hands between the recorder (or a replay) and the window: each press is put into
// the window's event queue at its moment; when recording, a state and a shot are taken through
// the recorder just before each key. Window is SdlBackend or MovedClockWindow.
template <typename Window>
class Player : public Backend {
 public:
  Player(Window& window, std::vector<Press> presses, fs::path folder)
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
  void Breathe() override { window_.Breathe(); }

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
      window_.Input().Close();
    } else {
      if (recorder_ != nullptr) {
        const std::string name = std::to_string(++snapshots_);
        recorder_->AddSnapshot(ScriptEvent::EventKind::State, (folder_ / ("state" + name + ".txt")).string());
        recorder_->AddSnapshot(ScriptEvent::EventKind::Shot, (folder_ / ("shot" + name + ".png")).string());
      }
      window_.Input().KeyPress(key);
    }
    ++next_;
    PlanNext(at_);
  }

  Window& window_;
  std::vector<Press> presses_;
  fs::path folder_;
  SessionRecorder* recorder_ = nullptr;
  std::size_t next_ = 0;
  double at_ = 0;
  int snapshots_ = 0;
};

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

// A limit on the size of the files the process writes stands for a full disk, also for root:
// the system writes a line in part up to the limit and refuses the rest (the signal the limit
// sends is ignored, so the write fails as on a full disk).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : signal_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, signal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*signal_)(int);
};


// A session recorded in a window and replayed by pathloom-headless: the recording and the
// state the window showed at each snapshot.
struct Recorded {
  std::string script;
  std::vector<std::string> states;
};

// Plays presses in window from start-up with the recorder, replays the recording with
// pathloom-headless and expects its state and screen at every snapshot to be the window's.
template <typename Window>
void RecordAndReplay(Window& window, const std::vector<Press>& presses, Recorded& recorded) {
  TempFolder folder;
  const fs::path inWindow = folder.path() / "window";
  const fs::path replay = folder.path() / "replay";
  fs::create_directories(inWindow);
  fs::create_directories(replay);
  const fs::path script = folder.path() / "session.script";
  fs::current_path(PATHLOOM_SOURCE_DIR "/assets");
  int snapshots = 0;
  {
    Player player(window, presses, replay);
    SessionRecorder recorder(player, script.string());
    player.Attach(recorder);
    auto game = std::make_unique<Game>(recorder);
    // The window's snapshots go to a folder of their own; the replay writes the names given.
    recorder.SetActionHook([&](const ScriptEvent& event) {
      const fs::path path = inWindow / fs::path(event.Argument).filename();
      if (event.Kind == ScriptEvent::EventKind::Shot) WriteScreenPng(path.string(), *game);
      if (event.Kind == ScriptEvent::EventKind::State) WriteWholeFile(path.string(), DumpState(*game));
    });
    EXPECT_THROW(RunGame(*game), ProgramExit);
    snapshots = player.Snapshots();
  }
  ASSERT_EQ(snapshots, static_cast<int>(presses.size()) - 1);
  recorded.script = FileBytes(script);
  const std::string command = "'" PATHLOOM_HEADLESS "' '" + script.string() + "' > '" +
                              (folder.path() / "out.txt").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << FileBytes(folder.path() / "out.txt");
  for (int i = 1; i <= snapshots; ++i) {
    const std::string name = std::to_string(i);
    const std::string windowState = FileBytes(inWindow / ("state" + name + ".txt"));
    ASSERT_FALSE(windowState.empty()) << "snapshot " << i;
    EXPECT_EQ(FileBytes(replay / ("state" + name + ".txt")), windowState) << "snapshot " << i;
    EXPECT_EQ(FileBytes(replay / ("shot" + name + ".png")), FileBytes(inWindow / ("shot" + name + ".png")))
        << "snapshot " << i;
    recorded.states.push_back(windowState);
  }
}

// The long session, recorded in a window whose clock starts at start, replays state by state
// and screen by screen, having moved tiles and walked, with keys on both sides of ticks.
void ExpectSessionReplayed(double start) {
  MovedClockWindow window(start);
  Recorded recorded;
  ASSERT_NO_FATAL_FAILURE(RecordAndReplay(window, Session(), recorded));
  // The start-up let the window's host run, through the recorder, and its time passing there
  // changed nothing the replay sees.
  EXPECT_GT(window.Breaths(), 0);
  std::set<std::string> boards;
  bool walked = false;
  for (const std::string& state : recorded.states) {
    boards.insert(state.substr(state.find("Board 1")));
    walked = walked || state.find("\nCountdown -1\n") != std::string::npos;
  }
  // The session really played: the Board changed under the moves and the walk began.
  EXPECT_GE(boards.size(), 3u);
  EXPECT_TRUE(walked);
  // Keys landed within a millisecond before a timer tick and within one after.
  int before = 0;
  int after = 0;
  for (double time : KeyTimes(recorded.script)) {
    const double fromTick = time - std::round(time / kSecondsPerTick) * kSecondsPerTick;
    before += fromTick < 0 && fromTick > -0.001;
    after += fromTick >= 0 && fromTick < 0.001;
  }
  EXPECT_GT(before, 2);
  EXPECT_GT(after, 2);
}

}  // namespace

TEST(SessionReplay, AWindowSessionRecordedReplaysHeadlessStateByStateAndScreenByScreen) {
  // In the day, and from 4 s before midnight, so that the play and the walk run on into the
  // next day.
  for (const double start : {MovedClockWindow::kStart, 86396.0071}) {
    SCOPED_TRACE("started at " + std::to_string(start));
    ExpectSessionReplayed(start);
  }
}

TEST(SessionReplay, ASessionRecordedInTheRealWindowReplaysTheSame) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SdlBackend sdl;
  const std::string up = std::string(1, '\0') + 'H', down = std::string(1, '\0') + 'P';
  Recorded recorded;
  ASSERT_NO_FATAL_FAILURE(RecordAndReplay(
      sdl, {{down, 1.0, 0.0002}, {down, 0.2, -0.0003}, {up, 0.2, 0.0002}, {"", 0.2, 0.0}},
      recorded));
  // The keys reached the game in the window: two presses of DOWN moved the menu to item 3.
  ASSERT_EQ(recorded.states.size(), 3u);
  EXPECT_NE(recorded.states[2].find("\nMenuChoice 3\n"), std::string::npos) << recorded.states[2];
}

TEST(SessionReplay, ASessionLeftThroughExitGameReplaysToTheFarewell) {
  TempFolder folder;
  const fs::path script = folder.path() / "session.script";
  fs::current_path(PATHLOOM_SOURCE_DIR "/assets");
  const std::string down = std::string(1, '\0') + 'P';
  {
    MovedClockWindow window;
    Player player(window, {{down, 1.0, 0.0002}, {down, 0.2, -0.0002}, {down, 0.2, 0.0}, {"\r", 0.2, 0.0}},
                  folder.path());
    SessionRecorder recorder(player, script.string());
    player.Attach(recorder);
    auto game = std::make_unique<Game>(recorder);
    EXPECT_THROW(RunGame(*game), ProgramExit);
  }
  const std::string recorded = FileBytes(script);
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
  EXPECT_NE(FileBytes(folder.path() / "out.txt").find("Thanx for playing this game!"), std::string::npos)
      << FileBytes(folder.path() / "out.txt");
}

TEST(SessionReplay, AReplayInTheWindowStopsAtEscapeTwiceInARowAndNotAtOne) {
  fs::current_path(PATHLOOM_SOURCE_DIR "/assets");
  MovedClockWindow window;
  const double start = window.Now();
  Player player(window, {{"\x1b", 1.0, 0.0}, {"x", 0.2, 0.0}, {"\x1b", 0.2, 0.0}, {"\x1b", 0.2, 0.0}}, ".");
  ScriptReplay replay(player, 43200, ParseHeadlessScript("wait 1\nkey ENTER\nwait 100\n"));
  auto game = std::make_unique<Game>(replay);
  EXPECT_THROW(RunGame(*game), ProgramExit);
  // The second ESC in a row, about 1.6 s in, stopped a replay of 101 s.
  EXPECT_GT(window.Now() - start, 1.5);
  EXPECT_LT(window.Now() - start, 10.0);
}

TEST(SessionReplay, ARecordingThatCannotBeWrittenEndsAtItsLastWholeLineAndTheGameGoesOn) {
  const std::string header =
      "# a PATHLOOM session recorded in the window; replay it with pathloom-headless\n"
      "clock 43200.000000\n" +
      RecordingVersionLine() + "\n";
  const std::size_t firstKey = std::string("wait 1.000001\nkey DOWN\n").size();
  const struct {
    const char* what;
    std::size_t limit;  // the bytes the file may take
    std::size_t kept;   // the bytes it keeps: its whole lines; none, and it is removed
  } cases[] = {
      {"the second key's wait torn", header.size() + firstKey + 8, header.size() + firstKey},
      {"the first line torn", 50, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const fs::path script = folder.path() / "session.script";
    fs::current_path(PATHLOOM_SOURCE_DIR "/assets");
    // The window's keys, on the headless back end's clock: down to EXIT GAME, and ENTER.
    HeadlessBackend window(43200);
    window.Schedule(ParseHeadlessScript(
        "wait 1\nkey DOWN\nwait 0.2\nkey DOWN\nwait 0.2\nkey DOWN\nwait 0.2\nkey ENTER\nwait 5\n"));
    std::ostringstream messages;
    float menuChoice = 0;
    {
      const FileSizeLimit limit(c.limit);
      SessionRecorder recorder(window, RecordingFile(script.string()), messages);
      auto game = std::make_unique<Game>(recorder);
      EXPECT_THROW(RunGame(*game), ProgramExit);
      menuChoice = game->MenuChoice;
    }
    // Every key after the failure still reached the game: it was left through EXIT GAME.
    EXPECT_EQ(menuChoice, 4);
    EXPECT_EQ(messages.str(), script.string() + ": cannot write the recording (File too large); the "
                                                "recording stops here, and the game goes on\n");
    if (c.kept == 0) {
      EXPECT_FALSE(fs::exists(script));
      continue;
    }
    const std::string recorded = FileBytes(script);
    ASSERT_EQ(recorded.size(), c.kept) << recorded;
    EXPECT_TRUE(recorded.starts_with(header + "wait ")) << recorded;
    EXPECT_TRUE(recorded.ends_with("\nkey DOWN\n")) << recorded;
    // What was kept replays without a word.
    const std::string command = "'" PATHLOOM_HEADLESS "' '" + script.string() + "' > '" +
                                (folder.path() / "out.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(FileBytes(folder.path() / "out.txt"), "");
  }
}
