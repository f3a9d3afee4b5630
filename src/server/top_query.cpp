// Reading the table a request asks for (see top_query.h).
#include "server/top_query.h"

#include "platform/files/digits.h"
#include "server/deal.h"

// Turns the two optional parameters into a checked table request, or returns the message for the
// first one that is wrong. A missing deal becomes `today`, while "all" leaves `Deal` without a
// value.
std::variant<TopQuery, std::string> ReadTopQuery(const std::optional<std::string>& deal,
                                                 const std::optional<std::string>& count,
                                                 const std::string& today) {
  TopQuery query;
  if (!deal) {
    query.Deal = today;
  } else if (*deal != "all") {
    if (!IsDealDate(*deal)) return std::string("deal must be a date YYYY-MM-DD or all");
    query.Deal = *deal;
  }
  if (count) {
    const std::string wrong = "n must be a whole number from 1 to " + std::to_string(kMostEntriesAsked);
    const auto value = ReadDigits(*count, 3);
    // Unreadable and out-of-range counts share one message: 0 and 101 are refused, 1 and 100 pass.
    if (!value || *value < 1 || *value > kMostEntriesAsked) return wrong;
    query.Count = static_cast<int>(*value);
  }
  return query;
}
