// Reading a session sent to the hall of fame (see submitted_session.h).
#include "server/submitted_session.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/files/editor_lines.h"
#include "platform/files/terminal_text.h"
#include "platform/machine/fatal_error.h"
#include "platform/session/headless_script.h"

namespace {

// Turns a sent script into its plain form: parse it, check the clock line and the version line
// after it, then write out only keys and the waits around them. The first check that fails decides
// the refusal. Times become whole microseconds measured from the start, and each wait is the
// difference of two such times, so rounding does not add up. ScriptUpTo later cuts the result at
// the offsets collected in KeyEnds.
constexpr double kMicrosPerSecond = 1000000.0;
constexpr std::string_view kVersionPrefix = "# pathloom ";

std::int64_t MicrosOf(double seconds) {
  return static_cast<std::int64_t>(std::llround(seconds * kMicrosPerSecond));
}

SessionRefusal Unreadable(const std::string& message) { return {400, message}; }

}  // namespace

std::variant<SubmittedSession, SessionRefusal> ReadSubmittedSession(std::string_view text,
                                                                    std::string_view version) {
  std::vector<ScriptEvent> events;
  try {
    events = ParseHeadlessScript(text);
  } catch (const FatalError& error) {
    return Unreadable(PrintableText(error.what()));
  }
  if (events.empty() || events.front().Kind != ScriptEvent::EventKind::Clock) {
    return Unreadable("the session does not start with its clock line");
  }
  // The lines as the script reader split them, so that the clock event's line number finds the
  // line after it.
  const std::vector<std::string_view> lines = SplitEditorLines(text).Lines;
  const auto clockLine = static_cast<std::size_t>(events.front().Line);
  if (clockLine >= lines.size() || !lines[clockLine].starts_with(kVersionPrefix)) {
    return Unreadable("the line after the clock line does not name the game version (" +
                      std::string(kVersionPrefix) + "VERSION)");
  }
  SubmittedSession session;
  session.Version = std::string(lines[clockLine].substr(kVersionPrefix.size()));
  if (session.Version != version) {
    return SessionRefusal{422, "recorded by version " + PrintableText(session.Version.substr(0, 20)) +
                                   ", this server takes sessions of version " +
                                   std::string(version)};
  }
  session.ClockMicros = MicrosOf(*ParseTimeOfDay(events.front().Argument));
  session.Script = "clock " + ScriptSeconds(session.ClockMicros) + "\n";
  std::int64_t written = 0;
  for (const ScriptEvent& event : events) {
    // Skipped events leave written alone, so their time goes into the next wait: a key at 1 s, a
    // shot at 2 s and a key at 3.5 s give one wait of 2.5 s.
    if (event.Kind != ScriptEvent::EventKind::Key && event.Kind != ScriptEvent::EventKind::End) {
      continue;
    }
    const std::int64_t at = MicrosOf(event.Time);
    if (at > written) session.Script += "wait " + ScriptSeconds(at - written) + "\n";
    written = at;
    if (event.Kind == ScriptEvent::EventKind::Key) {
      session.Script += "key " + *ScriptKeyName(event.Argument) + "\n";
      // Taken after the newline is added, so a prefix of this length ends with a whole key line.
      session.KeyEnds.emplace_back(at, session.Script.size());
    }
  }
  session.GameMicros = written;
  // Exactly 7200 seconds still passes.
  if (session.GameMicros > kMaxSessionMicros) {
    return SessionRefusal{422, "the session runs longer than " +
                                   std::to_string(kMaxSessionMicros / 1000000) +
                                   " seconds of game time"};
  }
  return session;
}

// Relies on KeyEnds being in time order to stop at the first later key. With keys at 1 s and 3 s,
// 2000000 gives the clock line, the first wait and the first key. The view points into
// session.Script, so the session must outlive it.
std::string_view ScriptUpTo(const SubmittedSession& session, std::int64_t micros) {
  std::size_t end = session.Script.find('\n') + 1;  // the clock line
  for (const auto& [at, lineEnd] : session.KeyEnds) {
    if (at > micros) break;
    end = lineEnd;
  }
  return std::string_view(session.Script).substr(0, end);
}
