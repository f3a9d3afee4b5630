// The hall of fame over HTTP: the deal of the day, sessions sent to be verified and stored, the
// tables as JSON and as a page, and the browser version's files.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "server/deal.h"
#include "server/hall_of_fame.h"
#include "server/replay.h"
#include "server/trusted_proxies.h"

// How the service runs.
struct HallSettings {
  DealCalendar Calendar;
  std::string Version;              // the game version sessions must name
  int RateLimitPerMinute = 20;      // sessions an address may send a minute; 0: no limit
  double RequestSeconds = 10;       // the most a request may take to arrive
  std::optional<std::string> Web;   // the folder served at /, when given
  int Threads = 64;                 // sessions handled at once (most of them waiting for a replay)
  int MaxConnections = 16384;       // connections open at once
  int ConnectionsPerAddress = 32;   // connections of one address open at once
  TrustedProxies Proxies;           // whose X-Forwarded-For names the client
  int ReplaysAtOnce = 2;            // replays running at once
  int ReplaysWaiting = 64;          // replays waiting for a turn before the server is busy
  bool LogAddresses = false;        // the log's lines end with the client's address
  TrustedProxies MetricsFrom;       // who may read /metrics; loopback when none is given
};

class HallService {
 public:
  // Serves the store's tables and verifies sessions with the replayer.
  HallService(HallOfFame& store, const Replayer& replayer, HallSettings settings);
  ~HallService();
  HallService(const HallService&) = delete;
  HallService& operator=(const HallService&) = delete;

  // Binds the address; port 0 takes a free one. The port bound, or nothing when it cannot.
  std::optional<int> Bind(const std::string& host, int port);
  // Serves until Stop or a drain's end; gives the requests left unanswered.
  int Serve();
  // Takes no new connection and answers the requests in hand, then Serve returns; safe from
  // another thread.
  void Drain();
  // Stops serving at once; safe from another thread.
  void Stop();

 private:
  struct Impl;  // the routes and the HTTP layer serving them
  std::unique_ptr<Impl> impl_;
};
