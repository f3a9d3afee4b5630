// The back end of tests and pathloom-headless: a virtual clock and keys fed from a timeline.
#include "platform/machine/headless_backend.h"

#include <algorithm>

#include "platform/machine/fatal_error.h"
#include "platform/machine/screen_services.h"

namespace {
// Script times and virtual times are both sums of decimals: compare them with a little slack.
constexpr double kSlack = 1e-9;
}  // namespace

void HeadlessBackend::FindNextTime() {
  nextTime_ = next_ < events_.size() ? start_ + events_[next_].Time
                                     : std::numeric_limits<double>::infinity();
}

void HeadlessBackend::Schedule(std::vector<ScriptEvent> events) {
  events_ = std::move(events);
  next_ = 0;
  FindNextTime();
}

void HeadlessBackend::Append(ScriptEvent event) {
  const bool beforeEnd = !events_.empty() && events_.back().Kind == ScriptEvent::EventKind::End;
  events_.insert(beforeEnd ? events_.end() - 1 : events_.end(), std::move(event));
  FindNextTime();
}

std::optional<double> HeadlessBackend::NextEventTime() const {
  if (next_ >= events_.size()) return std::nullopt;
  return nextTime_;
}

void HeadlessBackend::Pump(ScreenServices& screen) {
  while (nextTime_ <= now_ + kSlack) {
    const ScriptEvent& event = events_[next_++];
    FindNextTime();
    switch (event.Kind) {
      case ScriptEvent::EventKind::Key: PushKey(screen, event.Argument); break;
      case ScriptEvent::EventKind::Shot:
      case ScriptEvent::EventKind::State:
        if (hook_) hook_(event);
        break;
      case ScriptEvent::EventKind::Clock: break;  // taken by the runner before the run
      case ScriptEvent::EventKind::End: throw ProgramExit{0};
    }
  }
}

void HeadlessBackend::Wait(ScreenServices& screen, double until, bool wakeOnKey) {
  Pump(screen);
  while (true) {
    if (wakeOnKey && !screen.Keys.empty()) return;
    if (nextTime_ <= until + kSlack) {
      now_ = std::max(now_, nextTime_);
      Pump(screen);
      continue;
    }
    // Waiting for a key with nothing left on the timeline: no key can ever come.
    if (wakeOnKey && next_ >= events_.size() && until - now_ > 1.0) throw ProgramExit{0};
    now_ = std::max(now_, until);
    Pump(screen);
    return;
  }
}

void HeadlessBackend::WaitAfterEmptyPoll(ScreenServices& screen) {
  const double until = now_ + 0.001;
  // With no key waiting and no event due by `until`, Wait would only move the clock there.
  if (screen.Keys.empty() && nextTime_ > until + kSlack) {
    now_ = std::max(now_, until);
    return;
  }
  Wait(screen, until, true);
}
