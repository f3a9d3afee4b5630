// pathloom --record: the window's session written as a pathloom-headless script.
#include "platform/session/session_recorder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/files/terminal_text.h"
#include "platform/session/headless_script.h"

namespace {

constexpr std::int64_t kMicrosPerSecondWhole = 1000000;
constexpr double kMicrosPerSecond = 1000000.0;
constexpr std::int64_t kMicrosPerDay = 86400 * kMicrosPerSecondWhole;
// After EXIT GAME the file runs on a little, so that the replay ends by the game's own end.
constexpr std::int64_t kAfterTheEnd = kMicrosPerSecondWhole;

// A timeline with nothing on it yet but an End that no session reaches, however long it runs,
// so that the virtual clock never takes the timeline for finished.
std::vector<ScriptEvent> OpenTimeline() {
  ScriptEvent end;
  end.Kind = ScriptEvent::EventKind::End;
  end.Time = std::numeric_limits<double>::infinity();
  return {end};
}

// A time of day to the nearest whole microsecond below a day: a clock given in whole
// microseconds (a deal's) starts the recording at that very clock, though its double may lie a
// hair below it.
std::int64_t StartMicrosOf(double clock) {
  const auto micros = static_cast<std::int64_t>(std::llround(clock * kMicrosPerSecond));
  return ((micros % kMicrosPerDay) + kMicrosPerDay) % kMicrosPerDay;
}

}  // namespace

std::string RecordingVersionLine() { return "# pathloom " PATHLOOM_VERSION; }

SessionRecorder::SessionRecorder(Backend& window, const std::string& path)
    : SessionRecorder(window, RecordingFile(path)) {}

SessionRecorder::SessionRecorder(Backend& window, RecordingFile file, double startClock,
                                 std::ostream& messages)
    : SessionRecorder(window, std::move(file), messages, StartMicrosOf(startClock)) {}

SessionRecorder::SessionRecorder(Backend& window, RecordingFile file, std::ostream& messages)
    : SessionRecorder(window, std::move(file), messages, StartMicrosOf(window.Now())) {}

SessionRecorder::SessionRecorder(Backend& window, RecordingFile file, std::ostream& messages,
                                 std::int64_t startMicros)
    : PacedBackend(window, static_cast<double>(startMicros) / kMicrosPerSecond, OpenTimeline()),
      file_(std::move(file)),
      messages_(messages),
      startMicros_(startMicros) {
  Write("# a PATHLOOM session recorded in the window; replay it with pathloom-headless\n"
        "clock " + ScriptSeconds(startMicros) + "\n" + RecordingVersionLine() + "\n");
}

void SessionRecorder::Write(const std::string& lines) {
  if (file_.Failure().empty() && !file_.Write(lines)) {
    // The file's name was typed and may hold any byte; the terminal is shown them, not sent them.
    messages_ << PrintableText(file_.Path() + ": cannot write the recording (" + file_.Failure() +
                               "); the recording stops here, and the game goes on")
              << std::endl;
  }
}

void SessionRecorder::WriteAt(std::int64_t micros, const std::string& line) {
  std::string lines;
  if (micros > writtenMicros_) lines = "wait " + ScriptSeconds(micros - writtenMicros_) + "\n";
  writtenMicros_ = std::max(writtenMicros_, micros);
  if (!line.empty()) lines += line + "\n";
  Write(lines);
}

void SessionRecorder::WindowKey(const std::string& key, double windowTime) {
  const auto name = ScriptKeyName(key);
  if (!name || ended_) return;
  // The key joins the timeline at the moment it arrived, or, when the game's clock has already
  // passed that, at the first moment still ahead of what the game has seen; the replay puts it
  // at the same moment and so the game takes it at the same point.
  const double arrived = (windowTime - static_cast<double>(startMicros_) / kMicrosPerSecond) *
                         kMicrosPerSecond;
  const std::int64_t micros =
      FreeMicros(std::max(writtenMicros_, static_cast<std::int64_t>(std::ceil(arrived))));
  AddEvent(micros, ScriptEvent::EventKind::Key, key);
  WriteAt(micros, "key " + *name);
}

void SessionRecorder::AddSnapshot(ScriptEvent::EventKind kind, const std::string& file) {
  const std::int64_t micros = FreeMicros(writtenMicros_);
  AddEvent(micros, kind, file);
  WriteAt(micros, (kind == ScriptEvent::EventKind::Shot ? "shot " : "state ") + file);
}

void SessionRecorder::Checkpoint() {
  if (!ended_) WriteAt(FreeMicros(writtenMicros_), "");
}

void SessionRecorder::WindowClosed() {
  // The replay's last wait ends it at the first moment after the last one this game saw.
  Checkpoint();
  ended_ = true;
}

void SessionRecorder::LeaveGraphics() {
  PacedBackend::LeaveGraphics();
  if (ended_) return;
  ended_ = true;
  Write("# the game ended itself here\n");
  WriteAt(FreeMicros(writtenMicros_) + kAfterTheEnd, "");
}
