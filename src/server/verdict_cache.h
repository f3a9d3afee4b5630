// The verdicts of the sessions that took no entry, the most recently used kept in memory in
// front of the database's, so that a session sent again and again costs neither a replay nor a
// query.
#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "server/hall_of_fame.h"

// The verdicts of the sessions seen lately, by digest, kept in memory up to a number.
class VerdictCache {
 public:
  // Keeps at most `most` verdicts, forgetting the least recently used first.
  explicit VerdictCache(std::size_t most) : most_(most) {}

  // The verdict kept for the session's digest, now the most recently used; nothing when none is.
  std::optional<Verdict> Find(const std::string& hash);
  // Keeps the verdict of the session's digest.
  void Keep(const std::string& hash, const Verdict& verdict);

 private:
  using Order = std::list<std::pair<std::string, Verdict>>;

  std::size_t most_;
  std::mutex mutex_;
  Order order_;  // the most recently used first
  std::unordered_map<std::string, Order::iterator> byHash_;
};
