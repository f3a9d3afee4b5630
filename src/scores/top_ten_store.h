// Where the top ten outlives a run of the program: a file, or a browser's local storage.
#pragma once

#include <optional>
#include <string>

#include "game/game.h"

// What a save did: the table now kept, and what went wrong when it could not be kept.
struct SavedTopTen {
  TopTen Kept;          // the table given, with the entries another program saved meanwhile
  std::string Failure;  // why the table could not be kept (naming the file); empty when it was
};

// The seam the game keeps its top ten through; the game holds one in Game::KeptTopTen.
class TopTenStore {
 public:
  virtual ~TopTenStore() = default;
  // The table kept by an earlier run; nothing when there is none to trust.
  virtual std::optional<TopTen> Load() = 0;
  // Keeps the table after it has changed; says what is kept now and whether that failed.
  virtual SavedTopTen Save(const TopTen& table) = 0;
};
