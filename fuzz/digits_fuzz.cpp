// Fuzzing the one reader of plain digits that dates, counts, options and the top ten's scores
// share: any bytes read with any limit give nothing, or a number that the text writes exactly
// (its digits, leading zeros and all) within the limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/files/digits.h"

namespace {

constexpr std::size_t kLongestInput = 64;

// Whether text is digits alone, none too many for the limit (and at most 18).
bool IsPlainNumber(std::string_view text, std::size_t maxDigits) {
  if (text.empty() || text.size() > maxDigits || text.size() > 18) return false;
  return text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The reader's answer for text under the limit: a number exactly for plain digits, and then
// the one they write.
void Check(std::string_view text, std::size_t maxDigits) {
  const auto value = ReadDigits(text, maxDigits);
  if (value.has_value() != IsPlainNumber(text, maxDigits)) std::abort();
  if (!value) return;
  const std::string written = std::to_string(*value);
  if (*value < 0 || written.size() > text.size()) std::abort();
  if (std::string(text.size() - written.size(), '0') + written != text) std::abort();
}

}  // namespace

// The first byte is the limit on the digits; the rest is the text, read with that limit and
// with the default one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > kLongestInput) return -1;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  Check(text, data[0] % 24);
  if (ReadDigits(text) != ReadDigits(text, 18)) std::abort();
  return 0;
}
