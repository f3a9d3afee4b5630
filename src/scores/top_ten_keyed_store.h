// The top ten kept under one name in a keyed storage (the browser's local storage), as text.
#pragma once

#include <iostream>
#include <optional>
#include <string>

#include "scores/top_ten_store.h"
#include "platform/files/keyed_storage.h"

class TopTenKeyedStore : public TopTenStore {
 public:
  // Problems are reported to messages, each naming the key; none of them stops the game.
  TopTenKeyedStore(KeyedStorage& storage, std::string key, std::ostream& messages = std::cerr)
      : storage_(storage), key_(std::move(key)), messages_(messages) {}

  // The table kept under the key, in the saved top ten's text; nothing when there is none.
  // Text that is not a sound top ten is reported and moved to KEY.damaged-N, never written
  // over; when it cannot be moved, or the storage cannot be used, this page saves nothing and
  // the top ten lasts as long as the page.
  std::optional<TopTen> Load() override;
  // Keeps the table under the key; a failure (the storage full or gone) is reported.
  void Save(const TopTen& table) override;

 private:
  // Moves the unsound text to the first free KEY.damaged-N and says so; when it cannot, says
  // that and stops this page's saving.
  void SetAside();
  // One line on messages.
  void Report(const std::string& line);

  KeyedStorage& storage_;
  std::string key_;
  std::ostream& messages_;
  bool saving_ = true;
};
