// What every connection of the HTTP layer shares (see http_connection.h): the server's settings
// and routes, the web folder, the connection counts, the two pools of workers and the count of
// requests in hand.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "server/connection_counts.h"
#include "server/fair_workers.h"
#include "server/http_routes.h"
#include "server/web_folder.h"

// What every connection of a server shares; it lasts as long as the last of them.
struct HttpShared {
  // The settings and routes of the server, with its workers and counts made from them.
  HttpShared(HttpSettings settingsToUse, std::vector<Route> routesToUse);

  HttpSettings Settings;
  std::vector<Route> Routes;
  std::optional<WebFolder> Web;
  ConnectionCounts Counts;
  std::unique_ptr<FairWorkers> Quick;    // workers of quick routes
  std::unique_ptr<FairWorkers> Replays;  // workers of replay routes
  std::atomic<int> InHand{0};            // requests read whole and not yet answered
  std::atomic<bool> Draining{false};     // stopping: answers close their connections
};
