// Sessions for the hall of fame's tests (see won_session.h).
#include "won_session.h"

#include <gtest/gtest.h>

#include "platform/session/headless_script.h"
#include "platform/session/session_recorder.h"
#include "scripted_play.h"
#include "temp_folder.h"

namespace {

// The won play with place-holders for the name, found once.
struct WonTemplate {
  double Clock = 0;
  int Score = 0;
  std::string Text;
};

// The search runs on the first call only, and its result is kept for the whole test program, a
// failure too. It tries 40 start times 13 seconds apart, 43200 to 43707, until one deals a board
// with a route.
const std::optional<WonTemplate>& Template() {
  static const std::optional<WonTemplate> found = [] () -> std::optional<WonTemplate> {
    TempFolder scratch;
    const std::string boardFile = (scratch.path() / "board.txt").string();
    for (double clock = 43200; clock < 43200 + 40 * 13; clock += 13) {
      Script s = StartAPlay(30);
      const auto score = WinThePlay(s, clock, boardFile, "#FIRST#", "#REST#", "won");
      if (score) return WonTemplate{clock, *score, s.Wait(1).text};
    }
    return std::nullopt;
  }();
  return found;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search goes on after the inserted text, so a replacement that contains `from` is not
  // replaced again without end.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string SessionHeader(double clock) {
  // Adding 0.5 before the cast rounds to the nearest microsecond: 43213 becomes 43213000000.
  return "clock " + ScriptSeconds(static_cast<std::int64_t>(clock * 1e6 + 0.5)) + "\n" +
         RecordingVersionLine() + "\n";
}

// Fills the name into the shared template, so no new search is needed. The name must have at least
// one character, as substr(1) throws on an empty one.
WonSession MakeWonSession(const std::string& name, int variant) {
  const auto& found = Template();
  if (!found) {
    ADD_FAILURE() << "no start time gave a board with a route made by turning tiles";
    return {};
  }
  std::string text = found->Text;
  const std::string title = "wait 1.000000\n";  // the title, before PLAY GAME! is taken
  if (variant > 0 && text.starts_with(title)) {
    // The variant changes the text but not the time of later keys: variant 3 waits 0.5, 0.003 and
    // 0.497 seconds, still 1 second in all. Above 500 the last wait would be negative.
    const std::int64_t apart = 1000LL * variant;
    text = "wait 0.5\nkey DOWN\nwait " + ScriptSeconds(apart) + "\nkey UP\nwait " +
           ScriptSeconds(500000 - apart) + "\n" + text.substr(title.size());
  }
  ReplaceAll(text, "#FIRST#", name.substr(0, 1));
  ReplaceAll(text, "#REST#", name.substr(1));
  return {found->Clock, found->Score, SessionHeader(found->Clock) + text};
}

// The second board is looked for with the first win still in the script, and both need a route;
// when either has none, the next start time begins again with a fresh script.
TwoWins MakeTwoWinSession(const std::string& first, const std::string& second) {
  TempFolder scratch;
  const std::string boardFile = (scratch.path() / "board.txt").string();
  // The probe of the second board replays the first win, shots and all: they go to the scratch.
  const std::string shots = (scratch.path() / "won").string();
  for (double clock = 43200; clock < 43200 + 40 * 13; clock += 13) {
    Script s = StartAPlay(30);
    const auto firstScore = WinThePlay(s, clock, boardFile, first.substr(0, 1), first.substr(1), shots);
    if (!firstScore) continue;
    // Works on a copy, so the closing wait ends the first session without entering the script that
    // goes on to the second play.
    const std::string sentFirst = Script(s).Wait(1).text;
    s.text += SetUpAPlay(30).text;
    const auto secondScore = WinThePlay(s, clock, boardFile, second.substr(0, 1), second.substr(1), shots);
    if (!secondScore) continue;
    return {clock, *firstScore, *secondScore, SessionHeader(clock) + sentFirst,
            SessionHeader(clock) + s.Wait(1).text};
  }
  ADD_FAILURE() << "no start time gave two boards in a row with a route made by turning tiles";
  return {};
}

// The keys are fixed and no route is looked for, so any clock will do; the name is typed after the
// 4 second wait whatever the board was.
std::string LostSessionTypingAName(double clock, const std::string& name) {
  Script lost = StartAPlay(10);
  lost.Key("UP").Key("SPACE").Key("UP").Key("SPACE").Key("LEFT").Key("SPACE").Key("x").Wait(4.0)
      .Type(name).Key("ENTER").Wait(1.0);
  return SessionHeader(clock) + lost.text;
}

// Each visit adds two keys and 1 second of play time for 38 characters of script. The variant is
// added in microseconds to the last wait, so 5 gives 1.000005 seconds and a different text.
std::string CostlySession(double clock, int visits, int variant) {
  std::string text = SessionHeader(clock) + "wait 2\nkey DOWN\nwait 0.5\n";
  for (int i = 0; i < visits; ++i) text += "key ENTER\nwait 0.5\nkey SPACE\nwait 0.5\n";
  return text + "wait " + ScriptSeconds(static_cast<std::int64_t>(1000000) + variant) + "\n";
}
