// The parts of a request's address as the server reads them: percent-decoded text and the
// values of a query string.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The text with its %XX escapes decoded ('+' as a space too when plusIsSpace); nothing when an
// escape is not two hexadecimal digits.
std::optional<std::string> PercentDecoded(std::string_view text, bool plusIsSpace);

// The decoded value of the first `name=` of a query string (without its '?'); nothing when the
// name is not there or its value cannot be decoded.
std::optional<std::string> QueryValue(std::string_view query, std::string_view name);
