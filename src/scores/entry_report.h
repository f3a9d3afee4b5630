// The entries a run's win screens took, reported one line each: what the hall of fame's server
// reads from the replay of a session (pathloom-headless --entries).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "scores/top_ten_store.h"

// One win whose name was entered: the score and name the top ten took, and the play's choices.
struct WonEntry {
  int Score = 0;
  std::string Name;
  int Scenario = 0;
  int Character = 0;
  int Countdown = 0;
  // In a replay's report, the game time from the run's start, in whole microseconds, at which
  // the name was taken: every key of the run up to then had reached the game.
  std::int64_t NamedAtMicros = 0;
  // In a replay's report, the game time from the run's start, in whole microseconds, at which
  // the play's walk ended (the clock tick of its last step): the keys up to then are the play.
  std::int64_t WalkEndedAtMicros = 0;
};

// The report line of an entry: "entry SCORE SCENARIO CHARACTER COUNTDOWN MICROS WALK NAME" and a
// newline, MICROS the game time the name was taken at, WALK the one the walk ended at; the name
// is the rest of the line.
std::string EntryLine(const WonEntry& entry);

// An entry read back from its line (without the newline); nothing for any other text, or one
// whose name is empty, longer than 12 or holds a byte outside 32-126.
std::optional<WonEntry> ReadEntryLine(std::string_view line);

// A top ten that keeps nothing but reports each new entry: the win screen saves the table right
// after the name is entered, and the new entry is the first row that changed since the last
// table this store saw.
class EntryReportStore : public TopTenStore {
 public:
  // Where an entry goes: a line on a stream, or the page of the browser version.
  using Report = std::function<void(const WonEntry&)>;

  // game: the run whose choices an entry reports; report: called with each new entry.
  EntryReportStore(const Game& game, Report report) : game_(game), report_(std::move(report)) {}

  // Remembers the table the run starts with (the placeholders); keeps no earlier table.
  std::optional<TopTen> Load() override;
  // Reports the entry that came into the table; keeps the table as given.
  SavedTopTen Save(const TopTen& table) override;

 private:
  const Game& game_;
  Report report_;
  TopTen seen_;
};
