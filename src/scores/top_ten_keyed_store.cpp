// The top ten kept under one name in a keyed storage (the browser's local storage), as text.
#include "scores/top_ten_keyed_store.h"

#include "platform/machine/fatal_error.h"
#include "scores/top_ten_file.h"

namespace {

// How many set-aside copies are tried before giving up, as for files.
constexpr int kMaxAsideKeys = 1000;

}  // namespace

std::optional<TopTen> TopTenKeyedStore::Load() {
  std::optional<std::string> text;
  try {
    text = storage_.Get(key_);
  } catch (const FatalError& error) {
    Report(std::string(error.what()) + "; starting from the placeholders, and the top ten lasts "
                                       "as long as the page");
    saving_ = false;
    return std::nullopt;
  }
  if (!text) return std::nullopt;
  try {
    return ParseTopTenText(*text);
  } catch (const FatalError& error) {
    Report(key_ + ": damaged, " + error.what() + "; starting from the placeholders");
  }
  SetAside();
  return std::nullopt;
}

void TopTenKeyedStore::SetAside() {
  try {
    for (int n = 1; n <= kMaxAsideKeys; ++n) {
      const std::string aside = key_ + ".damaged-" + std::to_string(n);
      if (storage_.Get(aside)) continue;
      storage_.Move(key_, aside);
      Report(key_ + ": the old text is kept as " + aside);
      return;
    }
    throw FatalError(key_ + ": cannot set it aside: " + std::to_string(kMaxAsideKeys) +
                     " set-aside copies exist already");
  } catch (const FatalError& error) {
    Report(std::string(error.what()) + "; the top ten lasts as long as the page");
    saving_ = false;
  }
}

void TopTenKeyedStore::Save(const TopTen& table) {
  if (!saving_) return;
  try {
    storage_.Set(key_, TopTenText(table));
  } catch (const FatalError& error) {
    Report(std::string(error.what()) + "; this change of the top ten is not kept");
  }
}

void TopTenKeyedStore::Report(const std::string& line) { messages_ << line << '\n'; }
