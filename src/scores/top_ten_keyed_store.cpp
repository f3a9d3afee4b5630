// The one top-ten store: the table kept as its text under one name in a keyed storage (a file,
// the page's local storage), read at start, set aside when unsound, saved after a change.
#include "scores/top_ten_keyed_store.h"

#include "platform/files/terminal_text.h"
#include "platform/machine/fatal_error.h"
#include "scores/top_ten_file.h"

std::optional<TopTen> TopTenKeyedStore::Load() {
  StoredText stored = storage_.Read(name_);
  if (stored.Text) {
    try {
      return ParseTopTenText(*stored.Text);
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

void TopTenKeyedStore::Save(const TopTen& table) {
  if (!saving_) return;
  try {
    storage_.Replace(name_, TopTenText(table));
  } catch (const FatalError& error) {
    const std::string cost = words_.SaveFailed.empty() ? "" : "; " + std::string(words_.SaveFailed);
    Report(error.what() + cost);
  }
}

void TopTenKeyedStore::Report(const std::string& line) {
  // Names come from outside (a typed file name may hold any byte): the terminal is shown them,
  // not sent them.
  messages_ << PrintableText(line) << '\n';
}
