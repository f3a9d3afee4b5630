// The one top-ten store: the table kept as its text under one name in a keyed storage (a file,
// the page's local storage), read at start, set aside when unsound, saved after a change.
#pragma once

#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/keyed_storage.h"
#include "scores/top_ten_store.h"

// How the store's messages speak of what its storage keeps and of what a failure costs.
struct StoreWords {
  std::string_view Kept;         // what the storage keeps under a name ("the old file is kept")
  std::string_view SaveNothing;  // after ", and ": what a storage left alone costs the run
  std::string_view AsideFailed;  // after "; ": what a text that cannot be set aside costs
  std::string_view SaveFailed;   // after "; ": what a failed save costs; empty when plain
};

// The words for a file (--scores FILE): a run that cannot save leaves the file as it is.
inline constexpr StoreWords kFileWords{"file", "this run saves nothing",
                                       "the top ten of this run is not saved", ""};
// The words for the page's local storage: what it cannot keep lasts as long as the page.
inline constexpr StoreWords kPageWords{"text", "the top ten lasts as long as the page",
                                       "the top ten lasts as long as the page",
                                       "this change of the top ten is not kept"};

class TopTenKeyedStore : public TopTenStore {
 public:
  // Whether the store writes: a replay shows the table and leaves the storage as it is.
  enum class Use { ReadAndSave, ReadOnly };

  // Keeps the table under name in storage. Problems are reported to messages, each line
  // naming the name and shown as terminal-safe text (a typed file name may hold any byte), in
  // the storage's words; none of them stops the game.
  TopTenKeyedStore(KeyedStorage& storage, std::string name, StoreWords words,
                   std::ostream& messages = std::cerr, Use use = Use::ReadAndSave)
      : storage_(storage),
        name_(std::move(name)),
        words_(words),
        messages_(messages),
        saving_(use == Use::ReadAndSave) {}

  // The table kept under the name; nothing when there is none yet. What the storage must
  // leave alone is reported and left as it is, and this run saves nothing. A text that is not
  // a sound top ten (or a value too large to read) is reported, set aside as NAME.damaged-N
  // and never written over; when it cannot be set aside, this run saves nothing. A store that
  // saves nothing (and a read-only one) leaves the storage as it is.
  std::optional<TopTen> Load() override;
  // Replaces the kept text atomically; a failure is reported and the game goes on (the next
  // change is tried again). The text is read again first, the storage held meanwhile: when
  // another program saved since this one last read or wrote it, the entries this run added
  // go into the table found there, so that both programs' entries are kept. Does nothing in a
  // store that saves nothing.
  SavedTopTen Save(const TopTen& table) override;

 private:
  // Sets the unsound text aside and says so; when it cannot, says that and stops this run's
  // saving.
  void SetAside();
  // Reports a problem of what is left as it is; this run saves nothing.
  void LeaveAlone(const std::string& problem);
  // One line on messages, as terminal-safe text.
  void Report(const std::string& line);
  // table as it is to be saved now: with the entries another program saved since this run
  // last read or wrote the name, when one did.
  TopTen WithOthersEntries(const TopTen& table);

  KeyedStorage& storage_;
  std::string name_;
  StoreWords words_;
  std::ostream& messages_;
  bool saving_;
  std::optional<TopTen> known_;  // the table as this run last read or wrote it
};
