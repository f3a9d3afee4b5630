// The back end of tests and pathloom-headless: a virtual clock and keys fed from a timeline.
#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/backend.h"

// The time of day a game starts at when neither a script nor a command line names one: noon.
inline constexpr double kDefaultClock = 43200.0;

struct ScriptEvent {
  enum class EventKind { Key, Shot, State, Clock, End };
  double Time = 0;  // seconds after the start of the run
  EventKind Kind = EventKind::Key;
  std::string Argument;  // the key text, the file to write, or the start clock's seconds
  int Line = 0;          // the script line it came from
};

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(double startClock = kDefaultClock) : start_(startClock), now_(startClock) {}

  // Events in timeline order. An End event ends the run (ProgramExit with status 0).
  void Schedule(std::vector<ScriptEvent> events);
  // Adds an event to a timeline that grows while the game runs: last, or before a final End
  // event. Its time must not fall before the events ahead of it, nor before Now().
  void Append(ScriptEvent event);
  // The time (a Now() value) of the next event still ahead; nothing when none is left.
  std::optional<double> NextEventTime() const;
  // The start clock, the time of day Now() began at.
  double Start() const { return start_; }
  // Called for Shot and State events at their time.
  void SetActionHook(std::function<void(const ScriptEvent&)> hook) { hook_ = std::move(hook); }
  // Seconds of virtual time since the start.
  double Elapsed() const { return now_ - start_; }

  double Now() override { return now_; }
  void Wait(ScreenServices& screen, double until, bool wakeOnKey) override;
  // The 1 ms of an empty poll, as Wait gives it, in one comparison when no event falls in it.
  void WaitAfterEmptyPoll(ScreenServices& screen) override;
  void Pump(ScreenServices& screen) override;
  void LeaveGraphics() override {}

 private:
  // Sets nextTime_ after next_ or events_ changed.
  void FindNextTime();

  double start_;
  double now_;
  std::vector<ScriptEvent> events_;
  std::size_t next_ = 0;
  // The time (a Now() value) of events_[next_], infinity when none is left: every poll asks.
  double nextTime_ = std::numeric_limits<double>::infinity();
  std::function<void(const ScriptEvent&)> hook_;
};
