// A place that keeps texts under names between runs, such as a web page's local storage.
#pragma once

#include <optional>
#include <string>

class KeyedStorage {
 public:
  virtual ~KeyedStorage() = default;
  // The text kept under key; nothing when there is none. Throws FatalError when the storage
  // cannot be used at all.
  virtual std::optional<std::string> Get(const std::string& key) = 0;
  // Keeps text under key in place of what was there. Throws FatalError when it cannot (the
  // storage is unavailable or full).
  virtual void Set(const std::string& key, const std::string& text) = 0;
  // Moves what is kept under from to the free name to, unchanged. Throws FatalError when it
  // cannot; from is then left as it was.
  virtual void Move(const std::string& from, const std::string& to) = 0;
};
