// The time of day in PC timer ticks, and the vertical retrace every 1/70 s.
#include <algorithm>
#include <cmath>

#include "platform/machine/rounding.h"
#include "platform/machine/screen_services.h"

namespace {

constexpr double kSecondsPerTick = 65536.0 / 1193182.0;
constexpr double kSecondsPerDay = 86400.0;
// Guards the retrace arithmetic against a time that lands a hair below a retrace boundary.
constexpr double kEpsilon = 1e-9;

double RetracePosition(double time) { return time * kRetracesPerSecond + kEpsilon; }

double RetracePosition(ScreenServices& screen) { return RetracePosition(screen.backend->Now()); }

}  // namespace

float ClockSeconds(ScreenServices& screen) {
  const double timeOfDay = std::fmod(screen.backend->Now(), kSecondsPerDay);
  const double ticks = std::floor(timeOfDay / kSecondsPerTick);
  return static_cast<float>(RoundHalfEven(ticks * kSecondsPerTick * 100.0) / 100.0);
}

double NextClockTick(double now) {
  const double midnight = (std::floor(now / kSecondsPerDay) + 1.0) * kSecondsPerDay;
  const double dayStart = midnight - kSecondsPerDay;
  const double ticks = std::floor((now - dayStart) / kSecondsPerTick);
  return std::min(dayStart + (ticks + 1.0) * kSecondsPerTick, midnight);
}

float ElapsedSeconds(float now, float earlier) {
  float elapsed = now - earlier;
  // At midnight the clock falls back to 0: the time since then continues the count.
  if (elapsed < 0) elapsed += static_cast<float>(kSecondsPerDay);
  return elapsed;
}

int RetraceNumber(double time) { return RoundHalfEven(std::floor(RetracePosition(time))); }

bool InRetraceAt(double time) {
  const double position = RetracePosition(time);
  return position - std::floor(position) < kRetraceFraction;
}

double NextRetrace(double time) {
  return (std::floor(RetracePosition(time)) + 1.0) / kRetracesPerSecond;
}

bool InVerticalRetrace(ScreenServices& screen) { return InRetraceAt(screen.backend->Now()); }

void WaitForRetraceStart(ScreenServices& screen) {
  if (InVerticalRetrace(screen)) return;
  const double next = std::floor(RetracePosition(screen)) + 1.0;
  screen.backend->Wait(screen, next / kRetracesPerSecond, false);
}

void WaitForRetraceEnd(ScreenServices& screen) {
  if (!InVerticalRetrace(screen)) return;
  const double end = std::floor(RetracePosition(screen)) + kRetraceFraction;
  screen.backend->Wait(screen, end / kRetracesPerSecond, false);
}

void WaitForWholeRetrace(ScreenServices& screen) {
  if (!InVerticalRetrace(screen)) {
    const double next = std::floor(RetracePosition(screen)) + 1.0;
    screen.backend->WaitForRetraceStartBeforeEnd(screen, next / kRetracesPerSecond,
                                                 (next + kRetraceFraction) / kRetracesPerSecond);
  }
  WaitForRetraceEnd(screen);
}
