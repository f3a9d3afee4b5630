// The one reader of whole numbers in plain digits (see digits.h).
#include "platform/files/digits.h"

#include <algorithm>

namespace {
constexpr std::size_t kMostDigits = 18;  // 10^18 - 1 fits a 64-bit number
}  // namespace

std::optional<std::int64_t> ReadDigits(std::string_view text, std::size_t maxDigits) {
  if (text.empty() || text.size() > std::min(maxDigits, kMostDigits)) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}
