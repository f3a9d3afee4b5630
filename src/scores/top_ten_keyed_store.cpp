// The one top-ten store: the table kept as its text under one name in a keyed storage (a file,
// the page's local storage), read at start, set aside when unsound, saved after a change.
#include "scores/top_ten_keyed_store.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "game/top_ten_entry.h"
#include "platform/files/terminal_text.h"
#include "platform/machine/fatal_error.h"
#include "scores/top_ten_file.h"

std::optional<TopTen> TopTenKeyedStore::Load() {
  StoredText stored = storage_.Read(name_);
  if (stored.Text) {
    try {
      known_ = ParseTopTenText(*stored.Text);
      return known_;
    } catch (const FatalError& error) {
      stored.Problem = std::string("damaged, ") + error.what();
    }
  }
  if (stored.Problem.empty()) return std::nullopt;
  if (stored.LeaveAlone) {
    LeaveAlone(stored.Problem);
    return std::nullopt;
  }
  if (!saving_) {
    Report(name_ + ": " + stored.Problem + "; starting from the placeholders, the " +
           std::string(words_.Kept) + " left as it is");
    return std::nullopt;
  }
  Report(name_ + ": " + stored.Problem + "; starting from the placeholders");
  SetAside();
  return std::nullopt;
}

void TopTenKeyedStore::LeaveAlone(const std::string& problem) {
  Report(name_ + ": " + problem + "; starting from the placeholders, and " +
         std::string(words_.SaveNothing));
  saving_ = false;
}

void TopTenKeyedStore::SetAside() {
  try {
    const std::string aside = storage_.SetAside(name_);
    Report(name_ + ": the old " + std::string(words_.Kept) + " is kept as " + aside);
  } catch (const FatalError& error) {
    Report(std::string(error.what()) + "; " + std::string(words_.AsideFailed));
    saving_ = false;
  }
}

namespace {

// Whether two tables hold the same entries in the same order.
bool SameTable(const TopTen& a, const TopTen& b) {
  return a.TopScores == b.TopScores && a.TopNames == b.TopNames;
}

// The entries of table that from are without, each as often as table has it more often.
std::vector<std::pair<float, std::string>> EntriesBeyond(const TopTen& table, const TopTen& from) {
  std::vector<std::pair<float, std::string>> left;
  for (std::size_t i = 1; i <= 10; ++i) left.emplace_back(from.TopScores[i], from.TopNames[i]);
  std::vector<std::pair<float, std::string>> beyond;
  for (std::size_t i = 1; i <= 10; ++i) {
    const std::pair<float, std::string> entry(table.TopScores[i], table.TopNames[i]);
    const auto match = std::find(left.begin(), left.end(), entry);
    if (match == left.end()) {
      beyond.push_back(entry);
    } else {
      left.erase(match);
    }
  }
  return beyond;
}

}  // namespace

TopTen TopTenKeyedStore::WithOthersEntries(const TopTen& table) {
  const StoredText stored = storage_.Read(name_);
  if (!stored.Text) return table;
  TopTen found;
  try {
    found = ParseTopTenText(*stored.Text);
  } catch (const FatalError&) {
    return table;  // nothing sound to keep: the table replaces it, as it would have anyway
  }
  if (known_ && SameTable(found, *known_)) return table;
  // The entries this run added since it last knew the text (all it holds beyond the text
  // found, when it found none at start), each where its score enters.
  for (const auto& [score, name] : EntriesBeyond(table, known_ ? *known_ : found)) {
    InsertEntry(found, score, name);
  }
  return found;
}

SavedTopTen TopTenKeyedStore::Save(const TopTen& table) {
  if (!saving_) return {table, ""};
  SavedTopTen saved{table, ""};
  try {
    storage_.WhileHeld(name_, [&] {
      saved.Kept = WithOthersEntries(table);
      storage_.Replace(name_, TopTenText(saved.Kept));
    });
    known_ = saved.Kept;
  } catch (const FatalError& error) {
    const std::string cost = words_.SaveFailed.empty() ? "" : "; " + std::string(words_.SaveFailed);
    Report(error.what() + cost);
    saved = {table, PrintableText(error.what())};
  }
  return saved;
}

void TopTenKeyedStore::Report(const std::string& line) {
  // Names come from outside (a typed file name may hold any byte): the terminal is shown them,
  // not sent them.
  messages_ << PrintableText(line) << '\n';
}
