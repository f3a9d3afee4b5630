// The entries a run's win screens took, reported one line each (see entry_report.h).
#include "scores/entry_report.h"

#include <charconv>

#include "platform/machine/rounding.h"
#include "scores/top_ten_file.h"

namespace {

constexpr std::string_view kPrefix = "entry ";

// A whole number of at most `most` digits, without leading zeros, at the start of text; the
// text after it and one blank is left. Nothing when there is none.
template <typename Number>
std::optional<Number> TakeNumber(std::string_view& text, std::size_t most) {
  Number value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  const auto digits = static_cast<std::size_t>(end - text.data());
  if (error != std::errc() || digits == 0 || digits > most || text.front() == '-') return std::nullopt;
  if (digits > 1 && text.front() == '0') return std::nullopt;  // written as EntryLine writes it
  if (digits >= text.size() || text[digits] != ' ') return std::nullopt;
  text.remove_prefix(digits + 1);
  return value;
}

// A name the top ten could have taken: not empty, and as its saved table takes names.
bool IsSoundName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxSavedNameLength && HoldsOnlyNameBytes(name);
}

}  // namespace

std::string EntryLine(const WonEntry& entry) {
  return std::string(kPrefix) + std::to_string(entry.Score) + " " + std::to_string(entry.Scenario) +
         " " + std::to_string(entry.Character) + " " + std::to_string(entry.Countdown) + " " +
         std::to_string(entry.NamedAtMicros) + " " + std::to_string(entry.WalkEndedAtMicros) + " " +
         entry.Name + "\n";
}

std::optional<WonEntry> ReadEntryLine(std::string_view line) {
  if (!line.starts_with(kPrefix)) return std::nullopt;
  line.remove_prefix(kPrefix.size());
  WonEntry entry;
  for (int* field : {&entry.Score, &entry.Scenario, &entry.Character, &entry.Countdown}) {
    const auto value = TakeNumber<int>(line, 9);
    if (!value) return std::nullopt;
    *field = *value;
  }
  const auto namedAt = TakeNumber<std::int64_t>(line, 12);
  if (!namedAt) return std::nullopt;
  entry.NamedAtMicros = *namedAt;
  const auto walkEnded = TakeNumber<std::int64_t>(line, 12);
  if (!walkEnded) return std::nullopt;
  entry.WalkEndedAtMicros = *walkEnded;
  if (!IsSoundName(line)) return std::nullopt;
  entry.Name = std::string(line);
  return entry;
}

std::optional<TopTen> EntryReportStore::Load() {
  seen_ = game_.topTen;
  return std::nullopt;
}

SavedTopTen EntryReportStore::Save(const TopTen& table) {
  for (std::size_t place = 1; place <= 10; ++place) {
    if (table.TopScores[place] == seen_.TopScores[place] &&
        table.TopNames[place] == seen_.TopNames[place]) {
      continue;
    }
    WonEntry entry;
    entry.Score = RoundHalfEven(table.TopScores[place]);
    entry.Name = table.TopNames[place];
    entry.Scenario = RoundHalfEven(game_.ChosenScenario);
    entry.Character = RoundHalfEven(game_.ChosenCharacter);
    entry.Countdown = RoundHalfEven(game_.CountdownSetting);
    report_(entry);
    break;
  }
  seen_ = table;
  return {table, ""};
}
