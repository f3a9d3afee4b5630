// The top ten kept in a file between runs (--scores FILE): read at start, saved after a change.
#pragma once

#include <iostream>
#include <optional>
#include <string>

#include "scores/top_ten_store.h"

class TopTenFileStore : public TopTenStore {
 public:
  // Whether the store writes: a replay shows the table and leaves the file as it is.
  enum class Use { ReadAndSave, ReadOnly };

  // Problems are reported to messages, each naming the file; none of them stops the game.
  explicit TopTenFileStore(std::string path, std::ostream& messages = std::cerr,
                           Use use = Use::ReadAndSave)
      : path_(std::move(path)), messages_(messages), saving_(use == Use::ReadAndSave) {}

  // The table in the file; nothing when there is no file yet. A file that cannot be read or is
  // not a sound top ten is reported, set aside as FILE.damaged-N and never written over; when
  // it cannot be set aside, this run saves nothing. A store that saves nothing leaves it as it
  // is.
  std::optional<TopTen> Load() override;
  // Replaces the file atomically; a failure is reported and the game goes on. Does nothing in
  // a store that saves nothing.
  void Save(const TopTen& table) override;

 private:
  void SetAside();
  // One line on messages.
  void Report(const std::string& line);

  std::string path_;
  std::ostream& messages_;
  bool saving_;
};
