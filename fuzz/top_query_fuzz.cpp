// Fuzzing the hall of fame's reader of table queries and of the replay's entry lines: any
// bytes give a sound query or a message, a sound entry or nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "scores/entry_report.h"
#include "server/deal.h"
#include "server/top_query.h"

namespace {

constexpr std::size_t kLongestInput = 1 << 10;

void CheckQuery(const TopQuery& query) {
  if (query.Count < 1 || query.Count > kMostEntriesAsked) std::abort();
  if (query.Deal && !IsDealDate(*query.Deal)) std::abort();
}

// An entry read writes back as the same line.
void CheckEntry(std::string_view line) {
  const auto entry = ReadEntryLine(line);
  if (!entry) return;
  if (EntryLine(*entry) != std::string(line) + "\n") std::abort();
}

}  // namespace

// The input is split at its first newline: the deal, then the count (missing without one).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLongestInput) return -1;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t split = text.find('\n');
  const std::optional<std::string> deal = text.substr(0, split);
  const std::optional<std::string> count =
      split == std::string::npos ? std::nullopt : std::optional<std::string>(text.substr(split + 1));
  const auto read = ReadTopQuery(deal, count, "2026-12-25");
  if (const auto* query = std::get_if<TopQuery>(&read)) {
    CheckQuery(*query);
  } else if (std::get<std::string>(read).empty()) {
    std::abort();
  }
  CheckEntry(text);
  return 0;
}
