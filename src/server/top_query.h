// Reading the table a request asks for: ?deal=YYYY-MM-DD|all&n=N.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

// A table asked for: its deal (none for all time) and how many entries.
struct TopQuery {
  std::optional<std::string> Deal;
  int Count = 10;
};

// The most entries one request may ask for.
inline constexpr int kMostEntriesAsked = 100;

// The deal and count given (either may be missing: today, 10), or a message naming what is
// wrong with them.
std::variant<TopQuery, std::string> ReadTopQuery(const std::optional<std::string>& deal,
                                                 const std::optional<std::string>& count,
                                                 const std::string& today);
