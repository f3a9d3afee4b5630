// The deal of the day: a UTC date, and the start clock every session of that date begins with,
// derived from the date so that every server gives the same one.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// One day's deal: its date and its start clock in whole microseconds after midnight.
struct Deal {
  std::string Date;  // YYYY-MM-DD
  std::int64_t ClockMicros = 0;
};

// Which clock the deals start at: each date's own, or one fixed clock for every date.
struct DealCalendar {
  std::optional<std::int64_t> FixedClockMicros;
};

// The UTC date of a moment, YYYY-MM-DD.
std::string UtcDate(std::time_t when);

// Whether text is a real date written YYYY-MM-DD, from 2000-01-01 to 9999-12-31.
bool IsDealDate(std::string_view text);

// The date's own start clock: the first eight bytes of SHA-256("pathloom deal " + date), as a
// number, modulo a day's microseconds.
std::int64_t DealClockOf(std::string_view date);

// The deal of the UTC date `daysBack` days before the moment.
Deal DealOn(const DealCalendar& calendar, std::time_t now, int daysBack = 0);
