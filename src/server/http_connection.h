// One client connection of the HTTP layer (see http_server.h): its requests read with their
// limits, one after the other (pipelined ones too), each dispatched to its route or the web
// folder, answered, and the connection closed cleanly once it is done.
#pragma once

#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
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

// Serves an accepted connection, already counted in the shared counts from `peer` (its
// address), until it closes; `trusted` when the peer is a trusted proxy.
void ServeConnection(boost::asio::ip::tcp::socket socket, std::shared_ptr<HttpShared> shared,
                     std::string peer, bool trusted);
