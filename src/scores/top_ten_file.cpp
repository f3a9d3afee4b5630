// The saved top ten's text: a heading line, then one place a line as "PLACE SCORE NAME".
#include "scores/top_ten_file.h"

#include <optional>

#include "platform/machine/fatal_error.h"
#include "platform/machine/rounding.h"

namespace {

constexpr int kPlaces = 10;
constexpr int kMaxScoreDigits = 5;

// A refused table, naming the line that is wrong.
[[noreturn]] void Refuse(int line, const std::string& what) {
  throw FatalError("line " + std::to_string(line) + ": " + what);
}

// A whole number in plain digits without a leading zero; nothing for any other text.
std::optional<int> ParseWhole(std::string_view text, std::size_t maxDigits) {
  if (text.empty() || text.size() > maxDigits || (text.size() > 1 && text.front() == '0')) {
    return std::nullopt;
  }
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The next line without its line feed; a last line without one is taken for a torn file.
std::string_view TakeLine(std::string_view& text, int lineNumber) {
  const std::size_t end = text.find('\n');
  if (end == std::string_view::npos) {
    Refuse(lineNumber, "the line does not end (the file is cut short)");
  }
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end + 1);
  return line;
}

}  // namespace

std::string TopTenText(const TopTen& table) {
  std::string text(kTopTenHeading);
  text += '\n';
  for (int i = 1; i <= kPlaces; ++i) {
    const auto at = static_cast<std::size_t>(i);
    text += std::to_string(i) + ' ' + std::to_string(RoundHalfEven(table.TopScores[at])) + ' ' +
            table.TopNames[at] + '\n';
  }
  return text;
}

TopTen ParseTopTenText(std::string_view text) {
  if (TakeLine(text, 1) != kTopTenHeading) {
    Refuse(1, "not a PATHLOOM top ten (the first line is not \"" + std::string(kTopTenHeading) +
                  "\")");
  }
  TopTen table;
  for (int i = 1; i <= kPlaces; ++i) {
    const int lineNumber = i + 1;
    if (text.empty()) Refuse(lineNumber, "place " + std::to_string(i) + " is missing");
    std::string_view line = TakeLine(text, lineNumber);
    const std::size_t placeEnd = line.find(' ');
    if (ParseWhole(line.substr(0, placeEnd), 2) != i || placeEnd == std::string_view::npos) {
      Refuse(lineNumber, "does not start with place " + std::to_string(i) + " and a blank");
    }
    line.remove_prefix(placeEnd + 1);
    const std::size_t scoreEnd = line.find(' ');
    if (scoreEnd == std::string_view::npos) Refuse(lineNumber, "no blank after the score");
    const auto score = ParseWhole(line.substr(0, scoreEnd), kMaxScoreDigits);
    if (!score || *score % 10 != 0 || *score > kMaxSavedScore) {
      Refuse(lineNumber, "the score is not a whole number of tens from 0 to " +
                             std::to_string(kMaxSavedScore));
    }
    if (i > 1 && static_cast<float>(*score) > table.TopScores[static_cast<std::size_t>(i - 1)]) {
      Refuse(lineNumber, "the score is higher than the one of the place above");
    }
    const std::string_view name = line.substr(scoreEnd + 1);
    if (name.size() > kMaxSavedNameLength) {
      Refuse(lineNumber, "the name is longer than " + std::to_string(kMaxSavedNameLength) +
                             " characters");
    }
    for (char c : name) {
      if (c < 32 || c > 126) Refuse(lineNumber, "the name holds a byte outside 32 to 126");
    }
    table.TopScores[static_cast<std::size_t>(i)] = static_cast<float>(*score);
    table.TopNames[static_cast<std::size_t>(i)] = std::string(name);
  }
  if (!text.empty()) Refuse(kPlaces + 2, "more than ten places");
  return table;
}
