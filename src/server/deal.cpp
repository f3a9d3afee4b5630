// The deal of the day (see deal.h).
#include "server/deal.h"

#include <cstdio>
#include <stdexcept>

#include "platform/files/digits.h"
#include "server/digest.h"

namespace {

// Turns a calendar day into a repeatable clock value, a number of microseconds within one day.
// DealOn picks the UTC date and takes the calendar's fixed clock if there is one; otherwise
// DealClockOf hashes the date, with the secret key for dates after OldDealsUntil and without it up
// to then.
constexpr std::int64_t kMicrosPerDay = 86400LL * 1000000;
constexpr std::time_t kSecondsPerDay = 86400;

// A digest's first eight bytes as a number, modulo a day's microseconds.
std::int64_t ClockOfDigest(const std::array<std::uint8_t, 32>& digest) {
  std::uint64_t value = 0;
  // The first byte is the most significant: bytes 1 and 2 alone would give 258.
  for (int i = 0; i < 8; ++i) value = (value << 8) | digest[static_cast<std::size_t>(i)];
  return static_cast<std::int64_t>(value % static_cast<std::uint64_t>(kMicrosPerDay));
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

std::string UtcDate(std::time_t when) {
  std::tm parts{};
  gmtime_r(&when, &parts);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                parts.tm_mday);
  return text;
}

bool IsDealDate(std::string_view text) {
  // The length is tested first, so the indexing and the substr calls below stay in range.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  const auto year = ReadDigits(text.substr(0, 4));
  const auto month = ReadDigits(text.substr(5, 2));
  const auto day = ReadDigits(text.substr(8, 2));
  if (!year || !month || !day) return false;
  const auto y = static_cast<int>(*year);
  const auto m = static_cast<int>(*month);
  const auto d = static_cast<int>(*day);
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 2000 || m < 1 || m > 12 || d < 1) return false;
  // The month is already known to be 1 to 12 here. 2024-02-29 passes as 28 + 1, 2023-02-29 does
  // not.
  return d <= kDays[m - 1] + (m == 2 && IsLeapYear(y) ? 1 : 0);
}

std::int64_t OpenDealClockOf(std::string_view date) {
  return ClockOfDigest(Sha256("pathloom deal " + std::string(date)));
}

std::int64_t DealClockOf(const DealSecret& secret, std::string_view date) {
  if (secret.Key.empty()) throw std::logic_error("a deal asked for without the database's secret");
  // Comparing as text works because year, month and day have fixed widths, largest unit first.
  if (date <= secret.OldDealsUntil) return OpenDealClockOf(date);
  return ClockOfDigest(HmacSha256(secret.Key, date));
}

Deal DealOn(const DealCalendar& calendar, std::time_t now, int daysBack) {
  Deal deal;
  deal.Date = UtcDate(now - daysBack * kSecondsPerDay);
  deal.ClockMicros = calendar.FixedClockMicros ? *calendar.FixedClockMicros
                                                 : DealClockOf(calendar.Secret, deal.Date);
  return deal;
}
