// A headless timeline played in a window at real speed: the game sees the headless runner's
// virtual clock, held in step with the window's real one.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/machine/headless_backend.h"

// The game reads its clock and its keys exactly as pathloom-headless would give them for the
// timeline (an empty key poll moves the clock 1 ms, a retrace wait to the next 1/70 s, a key
// wait to the next event), while every wait also lets the window's real time catch up, so the
// game runs at real speed and the window shows its frames. The window's own keys never reach
// the game: they go to WindowKey, where a recorder adds them to the timeline and a replay
// watches for the key that stops it.
class PacedBackend : public Backend {
 public:
  // window: the real back end; startClock: the time of day the virtual clock starts at.
  PacedBackend(Backend& window, double startClock, std::vector<ScriptEvent> timeline);

  double Now() override { return timeline_.Now(); }
  void Wait(ScreenServices& screen, double until, bool wakeOnKey) override;
  void Pump(ScreenServices& screen) override;
  void LeaveGraphics() override { window_.LeaveGraphics(); }
  // The window shows it, as it would without the timeline.
  void ShowStatus(const std::string& text) override { window_.ShowStatus(text); }
  // The window's host runs; the virtual clock stands still, as it does while the game computes.
  void Breathe() override { window_.Breathe(); }

  // Called for shot and state events at their time.
  void SetActionHook(std::function<void(const ScriptEvent&)> hook);

 protected:
  // A key typed in the window, with the window's time of it on the virtual clock's scale.
  virtual void WindowKey(const std::string& key, double windowTime) = 0;
  // The window was closed (the run ends with ProgramExit after this).
  virtual void WindowClosed() {}

  // The earliest whole microsecond after the start that lies ahead of everything the game
  // has seen, and not before `atLeast`: the time a new event must take so that
  // pathloom-headless delivers it at the same point of the game as this run.
  std::int64_t FreeMicros(std::int64_t atLeast);
  // Adds an event at a time FreeMicros gave.
  void AddEvent(std::int64_t micros, ScriptEvent::EventKind kind, std::string argument);

 private:
  double WindowNow() { return window_.Now() - offset_; }
  // Lets the window handle its events, sleeping at most until `until` when sleep is true, and
  // hands the keys it took to WindowKey. True when a key came.
  bool TakeWindowKeys(ScreenServices& screen, bool sleep, double until);

  Backend& window_;
  HeadlessBackend timeline_;
  double offset_;  // the window's clock minus the virtual one, at the start
  std::deque<std::string> windowKeys_;
};
