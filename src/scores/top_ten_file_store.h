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

  // The table in the file (through a symbolic link, the file it leads to); nothing when there
  // is no file yet. What is no regular file (a folder, a device, a pipe), a file that cannot be
  // looked at or read, and a folder for it that does not exist are reported and left as they
  // are, and this run saves nothing. A file that is not a sound top ten is reported, set aside
  // as FILE.damaged-N and never written over; when it cannot be set aside, this run saves
  // nothing. A store that saves nothing leaves every file as it is.
  std::optional<TopTen> Load() override;
  // Replaces the file atomically (through a link, the file it leads to); a failure is reported
  // and the game goes on. Does nothing in a store that saves nothing.
  void Save(const TopTen& table) override;

 private:
  // Renames the unsound file to FILE.damaged-N and says so; when it cannot, says that and
  // stops this run's saving.
  void SetAside();
  // Reports a file that is left as it is; this run saves nothing.
  void LeaveAlone(const std::string& problem);
  // One line on messages.
  void Report(const std::string& line);

  std::string path_;
  std::ostream& messages_;
  bool saving_;
};
