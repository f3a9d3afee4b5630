// The deal of the day: a UTC date, and the start clock every session of that date begins with,
// derived from the date with the database's secret, so that every server on one database gives
// the same one and no one without the secret can work out a day's deal before it is dealt.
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

// The secret the deals are derived from, kept in the database: 32 random bytes as 64 hex
// digits, and the last date dealt before the database had a secret (empty for a database that
// always had one), up to which a date keeps the deal it was given then.
struct DealSecret {
  std::string Key;
  std::string OldDealsUntil;
};

// Which clock the deals start at: each date's own, from the secret, or one fixed clock for
// every date.
struct DealCalendar {
  std::optional<std::int64_t> FixedClockMicros;
  DealSecret Secret;
};

// The UTC date of a moment, YYYY-MM-DD.
std::string UtcDate(std::time_t when);

// Whether text is a real date written YYYY-MM-DD, from 2000-01-01 to 9999-12-31.
bool IsDealDate(std::string_view text);

// The date's start clock as databases without a secret dealt it: the first eight bytes of
// SHA-256("pathloom deal " + date), as a number, modulo a day's microseconds.
std::int64_t OpenDealClockOf(std::string_view date);

// The date's own start clock: the first eight bytes of HMAC-SHA-256 of the date under the
// secret's key, as a number, modulo a day's microseconds; dates up to OldDealsUntil keep their
// open clock.
std::int64_t DealClockOf(const DealSecret& secret, std::string_view date);

// The deal of the UTC date `daysBack` days before the moment.
Deal DealOn(const DealCalendar& calendar, std::time_t now, int daysBack = 0);
