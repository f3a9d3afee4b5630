// The deal of the day (see deal.h).
#include "server/deal.h"

#include <cstdio>

#include "server/digest.h"

namespace {

// Turns a moment into a deal: UtcDate gives the UTC date and DealClockOf hashes that date into a
// start clock, so equal dates give equal clocks with nothing stored. DealOn joins the two, unless
// the calendar's fixed clock takes the place of the hashed one. IsDealDate checks a date's text by
// itself.
constexpr std::int64_t kMicrosPerDay = 86400LL * 1000000;
constexpr std::time_t kSecondsPerDay = 86400;

bool IsDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

int Number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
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
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  const std::string_view year = text.substr(0, 4);
  const std::string_view month = text.substr(5, 2);
  const std::string_view day = text.substr(8, 2);
  if (!IsDigits(year) || !IsDigits(month) || !IsDigits(day)) return false;
  const int y = Number(year);
  const int m = Number(month);
  const int d = Number(day);
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 2000 || m < 1 || m > 12 || d < 1) return false;
  // February gains a day in a leap year: month 2 of 2024 allows 28 + 1 = 29, of 2100 only 28.
  return d <= kDays[m - 1] + (m == 2 && IsLeapYear(y) ? 1 : 0);
}

std::int64_t DealClockOf(std::string_view date) {
  const auto digest = Sha256("pathloom deal " + std::string(date));
  std::uint64_t value = 0;
  // The first byte ends up highest, so the number does not depend on the machine's byte order:
  // bytes 1 and 2 alone would give 1 * 256 + 2 = 258.
  for (int i = 0; i < 8; ++i) value = (value << 8) | digest[static_cast<std::size_t>(i)];
  return static_cast<std::int64_t>(value % static_cast<std::uint64_t>(kMicrosPerDay));
}

Deal DealOn(const DealCalendar& calendar, std::time_t now, int daysBack) {
  Deal deal;
  deal.Date = UtcDate(now - daysBack * kSecondsPerDay);
  deal.ClockMicros = calendar.FixedClockMicros.value_or(DealClockOf(deal.Date));
  return deal;
}
