// The one reader of whole numbers written in plain digits: dates, counts, options and the top
// ten's scores all read theirs here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The number text writes in plain digits (no sign, no blank), at most maxDigits of them (18 at
// most, so that it fits); nothing for any other text, the empty one too.
std::optional<std::int64_t> ReadDigits(std::string_view text, std::size_t maxDigits = 18);
