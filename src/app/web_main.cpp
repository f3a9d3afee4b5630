// pathloom in a web page: the game with the browser back end, its top ten in local storage; on a
// page from the hall of fame's server, the deal of the day, recorded to be sent; or a stored
// session of the hall of fame watched.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/shell/exit_status.h"
#include "flow/game_flow.h"
#include "game/game.h"
#include "platform/backends/web_backend.h"
#include "platform/machine/fatal_error.h"
#include "platform/session/headless_script.h"
#include "platform/session/script_replay.h"
#include "platform/session/session_recorder.h"
#include "scores/entry_report.h"
#include "scores/top_ten_keyed_store.h"

namespace {

// Where the session of the deal is recorded: a file in the page's memory, which the page reads
// when it sends the session.
constexpr const char* kSessionFile = "/tmp/session.script";

// The deal of the day, recorded: the game sees the recorder's clock, which replays exactly.
void PlayTheDeal(WebBackend& backend) {
  SessionRecorder recorder(backend, kSessionFile);
  // The game is large (the frame and every sprite block): it lives on the heap.
  auto game = std::make_unique<Game>(recorder);
  // The top ten starts from the placeholders, as the server's replay of the session does: a
  // table kept from earlier visits would take names at other scores than the replay, and the
  // recording would not replay. Each new entry ends the recording there for now and offers it.
  EntryReportStore entries(*game, [&recorder](const WonEntry& entry) {
    recorder.Checkpoint();
    OfferSessionInPage(entry.Score, entry.Name);
  });
  game->KeptTopTen = &entries;
  RunGame(*game);
}

// The game alone: its top ten outlives the page in its local storage.
void PlayAlone(WebBackend& backend) {
  PageStorage storage;
  TopTenKeyedStore scores(storage, "pathloom.topten", kPageWords);
  auto game = std::make_unique<Game>(backend);
  game->KeptTopTen = &scores;
  RunGame(*game);
}

// A test's screens of a watched game: a shot event every step seconds of game time, up to the
// end of the timeline, each named by its time in whole microseconds.
void AddTestShots(std::vector<ScriptEvent>& timeline, double step) {
  if (step <= 0 || timeline.empty()) return;
  const auto stepMicros = static_cast<std::int64_t>(std::llround(step * 1e6));
  const double end = timeline.back().Time;
  std::vector<ScriptEvent> shots;
  for (std::int64_t micros = stepMicros; static_cast<double>(micros) / 1e6 < end;
       micros += stepMicros) {
    ScriptEvent shot;
    shot.Time = static_cast<double>(micros) / 1e6;
    shot.Kind = ScriptEvent::EventKind::Shot;
    shot.Argument = std::to_string(micros);
    shots.push_back(std::move(shot));
  }
  std::vector<ScriptEvent> merged;
  std::merge(timeline.begin(), timeline.end(), shots.begin(), shots.end(),
             std::back_inserter(merged),
             [](const ScriptEvent& a, const ScriptEvent& b) { return a.Time < b.Time; });
  timeline = std::move(merged);
}

// A stored session watched: its recording read by the game's own script reader and played at
// the page's pace as pathloom --replay plays a script in the window (the keyboard does not play,
// its shot and state lines are skipped). Nothing is kept: the top ten starts from the
// placeholders, as in the server's replay, and no table is written.
void Watch(WebBackend& backend, const std::string& recording) {
  std::vector<ScriptEvent> timeline;
  try {
    timeline = ParseHeadlessScript(WholeScriptLines(recording, "the recording"));
  } catch (const FatalError& error) {
    RefuseRecordingInPage(error.what());
    return;
  }
  const double clock = TakeStartClock(timeline).value_or(kDefaultClock);
  // The recording's own shot and state lines go: only a test's screens are taken.
  std::erase_if(timeline, [](const ScriptEvent& event) {
    return event.Kind == ScriptEvent::EventKind::Shot ||
           event.Kind == ScriptEvent::EventKind::State;
  });
  AddTestShots(timeline, PageShotStep());
  ScriptReplay replay(backend, clock, std::move(timeline));
  auto game = std::make_unique<Game>(replay);
  replay.SetActionHook([&game](const ScriptEvent& event) {
    CaptureScreenInPage(*game, event.Argument);
  });
  RunGame(*game);
}

}  // namespace

int main() {
  const int status = RunToExitStatus("pathloom", [] {
    WebBackend backend;
    // The runtime's set-up has just run in this same task: the page has its turn first.
    backend.Breathe();
    if (const PageWatch watch = AwaitPageWatch(); watch.Watching) {
      if (watch.Recording) Watch(backend, *watch.Recording);
    } else if (AwaitPageDeal(kSessionFile)) {
      PlayTheDeal(backend);
    } else {
      PlayAlone(backend);
    }
  });
  EndInPage(status);
  return status;
}
