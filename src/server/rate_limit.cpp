// How many sessions one address may send (see rate_limit.h).
#include "server/rate_limit.h"

#include <algorithm>
#include <cstring>

#include "server/digest.h"
#include "server/random_bytes.h"

namespace {

// Each address has one bucket with two levels, sessions and CPU seconds, refilled by the time
// passed whenever it is used, so no timer is needed. Take checks both levels and spends one
// session; Charge subtracts CPU time once its amount is known. Both reach the bucket through
// Filled with the mutex held, and Filled also keeps the map from growing without bound.
constexpr std::size_t kMostBuckets = 100000;

// A bucket's level filled for the time since it was last filled, up to its size.
double FilledUp(double level, double perMinute, double minutes) {
  return std::min(perMinute, level + minutes * perMinute);
}

}  // namespace

RateLimit::RateLimit(int perMinute, double cpuSecondsPerMinute)
    : perMinute_(perMinute), cpuPerMinute_(cpuSecondsPerMinute) {
  const std::string drawn = RandomBytes(key_.size());
  std::memcpy(key_.data(), drawn.data(), key_.size());
}

std::string RateLimit::NameOf(std::string_view address) const {
  std::string keyed(reinterpret_cast<const char*>(key_.data()), key_.size());
  keyed += address;
  const auto digest = Sha256(keyed);
  return std::string(reinterpret_cast<const char*>(digest.data()), 16);
}

bool RateLimit::IsFull(const Bucket& bucket, Clock::time_point now) const {
  const double minutes = std::chrono::duration<double>(now - bucket.Filled).count() / 60.0;
  // A limit of 0 counts as full here, so the other level alone decides.
  return FilledUp(bucket.Tokens, perMinute_, minutes) >= perMinute_ &&
         FilledUp(bucket.CpuSeconds, cpuPerMinute_, minutes) >= cpuPerMinute_;
}

void RateLimit::Prune(Clock::time_point now) {
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    it = IsFull(it->second, now) ? buckets_.erase(it) : std::next(it);
  }
  // Reached when too many buckets are still refilling: memory stays bounded, at the price that
  // every address starts again with a full bucket.
  if (buckets_.size() >= kMostBuckets) buckets_.clear();
  pruned_ = now;
}

RateLimit::Bucket& RateLimit::Filled(std::string_view address, Clock::time_point now) {
  // Pruning comes before the lookup, as it could otherwise erase the bucket whose reference is
  // returned.
  if (buckets_.size() >= kMostBuckets || now - pruned_ > std::chrono::minutes(1)) Prune(now);
  auto [it, added] = buckets_.try_emplace(NameOf(address), Bucket{perMinute_, cpuPerMinute_, now});
  Bucket& bucket = it->second;
  const double minutes = std::chrono::duration<double>(now - bucket.Filled).count() / 60.0;
  bucket.Tokens = FilledUp(bucket.Tokens, perMinute_, minutes);
  bucket.CpuSeconds = FilledUp(bucket.CpuSeconds, cpuPerMinute_, minutes);
  bucket.Filled = now;
  return bucket;
}

bool RateLimit::Take(std::string_view address, Clock::time_point now) {
  if (perMinute_ <= 0 && cpuPerMinute_ <= 0) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  Bucket& bucket = Filled(address, now);
  const bool sessionsLeft = perMinute_ <= 0 || bucket.Tokens >= 1;
  const bool cpuLeft = cpuPerMinute_ <= 0 || bucket.CpuSeconds > 0;
  if (!sessionsLeft || !cpuLeft) return false;
  if (perMinute_ > 0) bucket.Tokens -= 1;
  return true;
}

void RateLimit::Charge(std::string_view address, double cpuSeconds, Clock::time_point now) {
  if (cpuPerMinute_ <= 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // The level may fall below zero, and the refill pays that debt first: at 60 a minute, 10 left
  // and 40 charged give -30, so Take refuses for half a minute.
  Filled(address, now).CpuSeconds -= cpuSeconds;
}
