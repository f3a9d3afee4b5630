// Where the top ten outlives a run of the program: a file, or a browser's local storage.
#pragma once

#include <optional>

#include "game/game.h"

// The seam the game keeps its top ten through; the game holds one in Game::KeptTopTen.
class TopTenStore {
 public:
  virtual ~TopTenStore() = default;
  // The table kept by an earlier run; nothing when there is none to trust.
  virtual std::optional<TopTen> Load() = 0;
  // Keeps the table after it has changed.
  virtual void Save(const TopTen& table) = 0;
};
