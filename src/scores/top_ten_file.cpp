// The saved top ten's text: a heading line, then one place a line as "PLACE SCORE NAME".
#include "scores/top_ten_file.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/files/digits.h"
#include "platform/files/editor_lines.h"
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
  const auto value = ReadDigits(text, maxDigits);
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

// A line without the blanks an editor may leave at its end.
std::string_view WithoutTrailingBlanks(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return line;
}

// One place's line, "PLACE SCORE NAME" without trailing blanks (so "PLACE SCORE" for an empty
// name), read into the table after the places above it.
void ReadPlace(std::string_view line, int place, TopTen& table) {
  const int lineNumber = place + 1;
  const std::size_t placeEnd = line.find(' ');
  if (ParseWhole(line.substr(0, placeEnd), 2) != place || placeEnd == std::string_view::npos) {
    Refuse(lineNumber, "does not start with place " + std::to_string(place) + " and a blank");
  }
  line.remove_prefix(placeEnd + 1);
  const std::size_t scoreEnd = line.find(' ');
  const auto score = ParseWhole(line.substr(0, scoreEnd), kMaxScoreDigits);
  if (!score || *score % 10 != 0 || *score > kMaxSavedScore) {
    Refuse(lineNumber, "the score is not a whole number of tens from 0 to " +
                           std::to_string(kMaxSavedScore));
  }
  const auto at = static_cast<std::size_t>(place);
  if (place > 1 && static_cast<float>(*score) > table.TopScores[at - 1]) {
    Refuse(lineNumber, "the score is higher than the one of the place above");
  }
  const std::string_view name =
      scoreEnd == std::string_view::npos ? std::string_view() : line.substr(scoreEnd + 1);
  if (name.size() > kMaxSavedNameLength) {
    Refuse(lineNumber,
           "the name is longer than " + std::to_string(kMaxSavedNameLength) + " characters");
  }
  if (!HoldsOnlyNameBytes(name)) Refuse(lineNumber, "the name holds a byte outside 32 to 126");
  table.TopScores[at] = static_cast<float>(*score);
  table.TopNames[at] = std::string(name);
}

}  // namespace

bool HoldsOnlyNameBytes(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return c >= 32 && c <= 126; });
}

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
  const EditorLines split = SplitEditorLines(text);
  std::vector<std::string_view> lines;
  for (const std::string_view line : split.Lines) lines.push_back(WithoutTrailingBlanks(line));
  // Blank lines an editor leaves after the table are no part of it; the line before them ended.
  bool lastLineEnds = split.LastLineEnds;
  while (!lines.empty() && lines.back().empty()) {
    lines.pop_back();
    lastLineEnds = true;
  }
  const std::size_t lineCount = lines.size();
  // A last line without its line feed is whole only when it is the tenth place and reads as one.
  if (lineCount == 0 || (!lastLineEnds && lineCount <= kPlaces)) {
    Refuse(static_cast<int>(std::max<std::size_t>(lineCount, 1)),
           "the line does not end (the file is cut short)");
  }
  if (lines[0] != kTopTenHeading) {
    Refuse(1, "not a PATHLOOM top ten (the first line is not \"" + std::string(kTopTenHeading) +
                  "\")");
  }
  TopTen table;
  for (int place = 1; place <= kPlaces; ++place) {
    const auto index = static_cast<std::size_t>(place);
    if (index >= lineCount) Refuse(place + 1, "place " + std::to_string(place) + " is missing");
    ReadPlace(lines[index], place, table);
  }
  if (lineCount > kPlaces + 1) Refuse(kPlaces + 2, "more than ten places");
  return table;
}
