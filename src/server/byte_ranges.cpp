// A Range header read against a file's size (see byte_ranges.h).
#include "server/byte_ranges.h"

#include <optional>

namespace {

constexpr std::string_view kUnit = "bytes=";

// A byte position: digits only, at most 18 of them.
std::optional<std::uint64_t> Position(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

ByteRange ReadByteRange(std::string_view header, std::uint64_t size) {
  header = Trimmed(header);
  if (!header.starts_with(kUnit)) return {};
  const std::string_view spec = Trimmed(header.substr(kUnit.size()));
  // Several ranges (even overlapping or adding up past the file) are answered with the file once.
  if (spec.find(',') != std::string_view::npos) return {};
  const std::size_t dash = spec.find('-');
  if (dash == std::string_view::npos) return {};
  const std::string_view from = Trimmed(spec.substr(0, dash));
  const std::string_view to = Trimmed(spec.substr(dash + 1));
  ByteRange range;
  range.Answer = ByteRange::Kind::Part;
  if (from.empty()) {
    // The last N bytes.
    const auto suffix = Position(to);
    if (!suffix) return {};
    if (*suffix == 0 || size == 0) return {ByteRange::Kind::Unsatisfiable, 0, 0};
    range.First = *suffix >= size ? 0 : size - *suffix;
    range.Last = size - 1;
    return range;
  }
  const auto first = Position(from);
  const auto last = to.empty() ? std::optional<std::uint64_t>(UINT64_MAX) : Position(to);
  if (!first || !last || *last < *first) return {};
  if (*first >= size) return {ByteRange::Kind::Unsatisfiable, 0, 0};
  range.First = *first;
  range.Last = *last >= size ? size - 1 : *last;
  return range;
}
