// The verdicts kept in memory (see verdict_cache.h).
#include "server/verdict_cache.h"

std::optional<Verdict> VerdictCache::Find(const std::string& hash) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = byHash_.find(hash);
  if (found == byHash_.end()) return std::nullopt;
  // Splicing relinks the node without copying, so the iterator in byHash_ stays valid.
  order_.splice(order_.begin(), order_, found->second);
  return found->second->second;
}

void VerdictCache::Keep(const std::string& hash, const Verdict& verdict) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A hash already kept retains its verdict and place.
  if (byHash_.contains(hash) || most_ == 0) return;
  order_.emplace_front(hash, verdict);
  byHash_[hash] = order_.begin();
  if (order_.size() <= most_) return;
  // The map entry goes first, as its key is read from the node pop_back destroys.
  byHash_.erase(order_.back().first);
  order_.pop_back();
}
