// A headless timeline played in a window at real speed (see paced_backend.h).
#include "platform/session/paced_backend.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/machine/fatal_error.h"
#include "platform/machine/screen_services.h"

namespace {

constexpr double kMicrosPerSecond = 1000000.0;
// The headless back end's slack when it compares times: a new event must lie clearly beyond it.
constexpr double kAheadMargin = 1e-8;

}  // namespace

PacedBackend::PacedBackend(Backend& window, double startClock, std::vector<ScriptEvent> timeline)
    : window_(window), timeline_(startClock), offset_(window.Now() - startClock) {
  timeline_.Schedule(std::move(timeline));
}

void PacedBackend::SetActionHook(std::function<void(const ScriptEvent&)> hook) {
  timeline_.SetActionHook(std::move(hook));
}

std::int64_t PacedBackend::FreeMicros(std::int64_t atLeast) {
  const double seen = timeline_.Now() + kAheadMargin;
  auto micros =
      static_cast<std::int64_t>(std::floor((seen - timeline_.Start()) * kMicrosPerSecond));
  while (timeline_.Start() + static_cast<double>(micros) / kMicrosPerSecond <= seen) ++micros;
  return std::max(micros, atLeast);
}

void PacedBackend::AddEvent(std::int64_t micros, ScriptEvent::EventKind kind, std::string argument) {
  ScriptEvent event;
  // The same division as the script reader's, so both runs see the very same time.
  event.Time = static_cast<double>(micros) / kMicrosPerSecond;
  event.Kind = kind;
  event.Argument = std::move(argument);
  timeline_.Append(std::move(event));
}

bool PacedBackend::TakeWindowKeys(ScreenServices& screen, bool sleep, double until) {
  // The window puts its keys into a buffer of their own, so the game's buffer stays as the
  // timeline fills it; the window still shows the game's frame.
  std::swap(screen.Keys, windowKeys_);
  try {
    if (sleep) {
      window_.Wait(screen, until + offset_, true);
    } else {
      window_.Pump(screen);
    }
  } catch (const ProgramExit&) {
    std::swap(screen.Keys, windowKeys_);
    windowKeys_.clear();
    WindowClosed();
    throw;
  }
  std::swap(screen.Keys, windowKeys_);
  const bool came = !windowKeys_.empty();
  const double at = WindowNow();
  while (!windowKeys_.empty()) {
    const std::string key = std::move(windowKeys_.front());
    windowKeys_.pop_front();
    WindowKey(key, at);
  }
  return came;
}

void PacedBackend::Pump(ScreenServices& screen) {
  TakeWindowKeys(screen, false, 0);
  timeline_.Pump(screen);
}

void PacedBackend::Wait(ScreenServices& screen, double until, bool wakeOnKey) {
  TakeWindowKeys(screen, false, 0);
  // The headless wait goes from event to event; each step starts when the window's clock has
  // reached it, so the game never runs ahead of real time. Splitting the wait at the events
  // changes nothing the game sees: the headless back end stops at each of them anyway.
  while (true) {
    const double step = std::min(until, timeline_.NextEventTime().value_or(until));
    const bool keyWaiting = wakeOnKey && !screen.Keys.empty();
    bool newEvent = false;
    while (!keyWaiting && !newEvent && WindowNow() < step) {
      newEvent = TakeWindowKeys(screen, true, step) &&
                 timeline_.NextEventTime().value_or(step) < step;
    }
    if (newEvent) continue;
    timeline_.Wait(screen, step, wakeOnKey);
    if (timeline_.Now() >= until || (wakeOnKey && !screen.Keys.empty())) return;
  }
}
