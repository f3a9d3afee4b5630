// The back end of tests and pathloom-headless: a virtual clock and keys fed from a timeline.
#include "platform/headless_backend.h"

#include <algorithm>

#include "platform/fatal_error.h"
#include "platform/screen_services.h"

namespace {
// Script times and virtual times are both sums of decimals: compare them with a little slack.
constexpr double kSlack = 1e-9;
}  // namespace

void HeadlessBackend::Schedule(std::vector<ScriptEvent> events) {
  events_ = std::move(events);
  next_ = 0;
}

void HeadlessBackend::Append(ScriptEvent event) {
  const bool beforeEnd = !events_.empty() && events_.back().kind == ScriptEvent::Kind::End;
  events_.insert(beforeEnd ? events_.end() - 1 : events_.end(), std::move(event));
}

std::optional<double> HeadlessBackend::NextEventTime() const {
  if (next_ >= events_.size()) return std::nullopt;
  return start_ + events_[next_].time;
}

void HeadlessBackend::Pump(ScreenServices& screen) {
  while (next_ < events_.size() && start_ + events_[next_].time <= now_ + kSlack) {
    const ScriptEvent& event = events_[next_++];
    switch (event.kind) {
      case ScriptEvent::Kind::Key: PushKey(screen, event.argument); break;
      case ScriptEvent::Kind::Shot:
      case ScriptEvent::Kind::State:
        if (hook_) hook_(event);
        break;
      case ScriptEvent::Kind::Clock: break;  // taken by the runner before the run
      case ScriptEvent::Kind::End: throw ProgramExit{0};
    }
  }
}

void HeadlessBackend::Wait(ScreenServices& screen, double until, bool wakeOnKey) {
  Pump(screen);
  while (true) {
    if (wakeOnKey && !screen.keys.empty()) return;
    if (next_ < events_.size() && start_ + events_[next_].time <= until + kSlack) {
      now_ = std::max(now_, start_ + events_[next_].time);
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
