// How many sessions one address may send (see rate_limit.h).
#include "server/rate_limit.h"

#include <sys/random.h>

#include <algorithm>
#include <stdexcept>

#include "server/digest.h"

namespace {
// Take turns an address into a keyed digest, refills that bucket for the time since its last use,
// and spends one token if a whole one is there. Refilling is computed on demand, without a timer.
// Take holds the mutex while it prunes and updates buckets.
constexpr std::size_t kMostBuckets = 100000;
}  // namespace

RateLimit::RateLimit(int perMinute) : perMinute_(perMinute) {
  if (getrandom(key_.data(), key_.size(), 0) != static_cast<ssize_t>(key_.size())) {
    throw std::runtime_error("cannot draw the rate limit's key");
  }
}

// At 6 a minute, a bucket with 1 token holds 1 + 6/3 = 3 after 20 seconds, and never more than 6.
double RateLimit::TokensAt(const Bucket& bucket, Clock::time_point now) const {
  const double minutes = std::chrono::duration<double>(now - bucket.Filled).count() / 60.0;
  return std::min<double>(perMinute_, bucket.Tokens + minutes * perMinute_);
}

void RateLimit::Prune(Clock::time_point now) {
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    // A full bucket equals a new one, so dropping it changes no answer.
    it = TokensAt(it->second, now) >= perMinute_ ? buckets_.erase(it) : std::next(it);
  }
  if (buckets_.size() >= kMostBuckets) buckets_.clear();
  pruned_ = now;
}

bool RateLimit::Take(std::string_view address, Clock::time_point now) {
  if (perMinute_ <= 0) return true;
  std::string keyed(reinterpret_cast<const char*>(key_.data()), key_.size());
  keyed += address;
  const auto digest = Sha256(keyed);
  const std::string name(reinterpret_cast<const char*>(digest.data()), 16);
  std::lock_guard<std::mutex> lock(mutex_);
  if (buckets_.size() >= kMostBuckets || now - pruned_ > std::chrono::minutes(1)) Prune(now);
  auto [it, added] = buckets_.try_emplace(name, Bucket{static_cast<double>(perMinute_), now});
  Bucket& bucket = it->second;
  bucket.Tokens = TokensAt(bucket, now);
  bucket.Filled = now;
  if (bucket.Tokens < 1) return false;
  bucket.Tokens -= 1;
  return true;
}
