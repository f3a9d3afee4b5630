// The back end of tests and pathloom-headless: a virtual clock and keys fed from a timeline.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/backend.h"

struct ScriptEvent {
  enum class Kind { Key, Shot, State, End };
  double time = 0;  // seconds after the start of the run
  Kind kind = Kind::Key;
  std::string argument;  // the key text, or the file to write
  int line = 0;          // the script line it came from
};

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(double startClock = 43200.0) : start_(startClock), now_(startClock) {}

  // Events in timeline order. An End event ends the run (ProgramExit with status 0).
  void Schedule(std::vector<ScriptEvent> events);
  // Called for Shot and State events at their time.
  void SetActionHook(std::function<void(const ScriptEvent&)> hook) { hook_ = std::move(hook); }
  // Seconds of virtual time since the start.
  double Elapsed() const { return now_ - start_; }

  double Now() override { return now_; }
  void Wait(ScreenServices& screen, double until, bool wakeOnKey) override;
  void Pump(ScreenServices& screen) override;
  void LeaveGraphics() override {}

 private:
  double start_;
  double now_;
  std::vector<ScriptEvent> events_;
  std::size_t next_ = 0;
  std::function<void(const ScriptEvent&)> hook_;
};
