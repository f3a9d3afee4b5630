// The server's counts for its operator, written in Prometheus' text exposition format for
// GET /metrics: requests by route and status, the replays' seconds as a histogram, sessions
// verified, entries stored and database errors. Every count is safe from several threads.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

class ServerMetrics {
 public:
  // One request answered: its route ("" when none matched) and its status.
  void CountRequest(std::string_view route, int status);
  // One replay run to its end, taking `seconds` of wall time.
  void CountReplay(double seconds);
  // One session whose replay was judged (its entries taken, or none).
  void CountVerified();
  // Entries given for a session just stored.
  void CountStored(std::size_t entries);
  // One time the database could not be reached or refused the work.
  void CountDatabaseError();

  // Every metric as Prometheus' text format, with the replays waiting for a turn now.
  std::string Text(int replaysWaiting) const;

  // The replay histogram's upper bounds, in seconds (the last bucket, +Inf, takes the rest).
  static constexpr std::array<double, 12> kReplayBounds = {0.005, 0.01, 0.025, 0.05, 0.1, 0.25,
                                                            0.5,   1,    2.5,   5,    10,  15};

 private:
  mutable std::mutex mutex_;                                       // guards every count below
  std::map<std::pair<std::string, int>, std::uint64_t> requests_;  // by (route, status)
  std::array<std::uint64_t, kReplayBounds.size()> replayBuckets_{};  // replays up to each bound, not cumulative
  std::uint64_t replays_ = 0;                                      // replays timed
  double replaySeconds_ = 0;                                       // their seconds in all
  std::uint64_t verified_ = 0;                                     // sessions judged
  std::uint64_t stored_ = 0;                                       // entries of sessions stored
  std::uint64_t databaseErrors_ = 0;                               // failures of the database
};
