// How many sessions one address may send: a bucket of tokens per address, in memory only. The
// buckets are keyed by a keyed digest of the address, with a key drawn at start, so that not
// even the server's memory holds the addresses.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

class RateLimit {
 public:
  // The clock the buckets fill by.
  using Clock = std::chrono::steady_clock;

  // perMinute tokens a minute, and as many at once; 0 lets everything through.
  explicit RateLimit(int perMinute);

  // Takes a token of the address's bucket; false when it is empty.
  bool Take(std::string_view address, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double Tokens = 0;
    Clock::time_point Filled;
  };
  // Forgets the buckets that are full again (idle for a minute), and all of them when too many
  // addresses are still refilling.
  void Prune(Clock::time_point now);
  double TokensAt(const Bucket& bucket, Clock::time_point now) const;

  int perMinute_;
  std::array<std::uint8_t, 32> key_{};
  std::mutex mutex_;
  std::map<std::string, Bucket> buckets_;
  Clock::time_point pruned_ = Clock::now();
};
