// How many sessions one address may send, and how much replay CPU time they may cost: two
// buckets of tokens per address, in memory only. The buckets are keyed by a keyed digest of the
// address, with a key drawn at start, so that not even the server's memory holds the addresses.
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

  // perMinute sessions a minute, and as many at once, and cpuSecondsPerMinute seconds of
  // replay CPU time a minute, and as many at once; 0 lets everything through.
  explicit RateLimit(int perMinute, double cpuSecondsPerMinute = 0);

  // Takes a session token of the address's bucket; false when it is empty, or the address has
  // spent its CPU time.
  bool Take(std::string_view address, Clock::time_point now = Clock::now());
  // Charges the address with the CPU time a replay of its session used.
  void Charge(std::string_view address, double cpuSeconds, Clock::time_point now = Clock::now());
  // The name the address is known by here: a keyed digest of it (16 bytes).
  std::string NameOf(std::string_view address) const;

 private:
  // An address's sessions and CPU seconds left, as they were when last filled.
  struct Bucket {
    double Tokens = 0;
    double CpuSeconds = 0;
    Clock::time_point Filled;
  };
  // Forgets the buckets that are full again (idle for a minute), and all of them when too many
  // addresses are still refilling.
  void Prune(Clock::time_point now);
  // The address's bucket filled up to now; with the mutex held.
  Bucket& Filled(std::string_view address, Clock::time_point now);
  // Whether the bucket is full again.
  bool IsFull(const Bucket& bucket, Clock::time_point now) const;

  double perMinute_;
  double cpuPerMinute_;
  std::array<std::uint8_t, 32> key_{};
  std::mutex mutex_;
  std::map<std::string, Bucket> buckets_;
  Clock::time_point pruned_ = Clock::now();
};
