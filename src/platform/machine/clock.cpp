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

// The whole timer ticks since midnight at a back-end time. fmod is exact, so within the first
// two days one subtraction gives its result without its cost.
double TicksOfDay(double now) {
  double timeOfDay = 0;
  if (now >= 0.0 && now < kSecondsPerDay) {
    timeOfDay = now;
  } else if (now >= kSecondsPerDay && now < 2.0 * kSecondsPerDay) {
    timeOfDay = now - kSecondsPerDay;
  } else {
    timeOfDay = std::fmod(now, kSecondsPerDay);
  }
  return std::floor(timeOfDay / kSecondsPerTick);
}

// The clock's reading for a count of ticks: seconds rounded to hundredths.
float TicksToSeconds(double ticks) {
  return static_cast<float>(RoundHalfEven(ticks * kSecondsPerTick * 100.0) / 100.0);
}

double RetracePosition(double time) { return time * kRetracesPerSecond + kEpsilon; }

double RetracePosition(ScreenServices& screen) { return RetracePosition(screen.backend->Now()); }

}  // namespace

float ClockSecondsAt(ScreenServices& screen, double now) {
  const double ticks = TicksOfDay(now);
  const float value = TicksToSeconds(ticks);
  // Within the first two days (every run short of a day's length) the tick count grows with
  // the time, so the value holds from now up to the first time that shows a later count.
  if (now >= 0.0 && now < 2.0 * kSecondsPerDay) {
    const double dayEnd = now < kSecondsPerDay ? kSecondsPerDay : 2.0 * kSecondsPerDay;
    double until = NextClockTick(now);
    // That tick's time may miss the first later time by a rounding: step to it exactly.
    while (true) {
      const double before = std::nextafter(until, 0.0);
      if (before <= now || TicksOfDay(before) <= ticks) break;
      until = before;
    }
    while (until < dayEnd && TicksOfDay(until) <= ticks) until = std::nextafter(until, dayEnd);
    screen.ClockFrom = now;
    screen.ClockUntil = until;
    screen.ClockValue = value;
  }
  return value;
}

double TickStartOfReading(float reading) {
  // A reading is its tick's time rounded to hundredths, far closer than half a tick.
  return std::round(static_cast<double>(reading) / kSecondsPerTick) * kSecondsPerTick;
}

double NextClockTick(double now) {
  const double midnight = (std::floor(now / kSecondsPerDay) + 1.0) * kSecondsPerDay;
  const double dayStart = midnight - kSecondsPerDay;
  const double ticks = std::floor((now - dayStart) / kSecondsPerTick);
  return std::min(dayStart + (ticks + 1.0) * kSecondsPerTick, midnight);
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
