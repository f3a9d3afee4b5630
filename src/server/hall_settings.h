// How the hall of fame runs: what its HTTP layer and its answers are set to.
#pragma once

#include <optional>
#include <string>

#include "server/deal.h"
#include "server/trusted_proxies.h"

// How the service runs.
struct HallSettings {
  DealCalendar Calendar;               // the deals, from the database's secret or one fixed clock
  std::string Version;                 // the game version sessions must name
  int RateLimitPerMinute = 20;         // sessions an address may send a minute; 0: no limit
  double ReplaySecondsPerMinute = 10;  // replay CPU seconds an address may use a minute; 0: none
  double RequestSeconds = 10;          // the most a request may take to arrive
  std::optional<std::string> Web;      // the folder served at /, when given
  int Threads = 64;                    // sessions handled at once (most waiting for a replay)
  int MaxConnections = 16384;          // connections open at once
  int ConnectionsPerAddress = 32;      // connections of one address open at once
  TrustedProxies Proxies;              // whose X-Forwarded-For names the client
  int ReplaysAtOnce = 2;               // replays running at once (and as many express ones)
  int ReplaysWaiting = 64;             // replays waiting for a turn before the server is busy
  bool LogAddresses = false;           // the log's lines end with the client's address
  TrustedProxies MetricsFrom;          // who may read /metrics; loopback when none is given
};
