// What the HTTP layer (http_server.h) and the routes it serves share: a request as a handler is
// given it, the answer it gives, the route table's rows, what is told of each request answered,
// and the layer's settings.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/trusted_proxies.h"

// A request as a route's handler is given it.
struct HttpRequest {
  std::string Method;  // "GET", "HEAD", "POST", ...
  std::string Path;    // the target before its '?', as sent
  std::string Query;   // the target after its '?', as sent
  std::string Body;
  std::string Client;  // the client's address: the peer's, or through a trusted proxy the one it names
  bool Draining = false;  // the server is stopping: it takes no new connection
};

// The answer a route's handler gives.
struct HttpReply {
  int Status = 200;
  std::string ContentType;
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;
};

// Where a route's handler runs: on the I/O thread (it must never block), on the workers of
// quick queries, or on the workers of replays.
enum class RouteWork { Inline, Quick, Replay };

// One route: a method ("GET" answers "HEAD" too) and an exact path, or with a '*' at its end
// every path that starts with what stands before it.
struct Route {
  std::string Method;
  std::string Path;
  RouteWork Work = RouteWork::Inline;
  std::function<void(const HttpRequest&, HttpReply&)> Handle;
};

// What is known of a request once its answer has gone (or failed to go).
struct RequestDone {
  std::string_view Route;   // the route's path, "files" for the web folder, "" for none
  std::string_view Method;  // as sent, "" when the request could not be read that far
  std::string_view Path;    // the target before its '?', as sent; "" when not read
  std::string_view Client;  // the client's address (the peer's, or the one a trusted proxy names)
  int Status = 0;
  double Seconds = 0;       // from its first byte to its answer's last
  std::uint64_t Bytes = 0;  // of the answer's body sent
};

// How the layer runs.
struct HttpSettings {
  double RequestSeconds = 10;         // the most a request may take to arrive, headers and body
  std::optional<std::string> Web;     // the folder served at /, when given
  int IoThreads = 1;                  // threads running the sockets (two may wake a timer late)
  int QuickThreads = 4;               // workers of quick routes (tables)
  int ReplayThreads = 64;             // workers of replay routes (sessions)
  int MaxConnections = 16384;         // connections open at once; more are answered 503
  int ConnectionsPerAddress = 32;     // of one address (trusted proxies excepted); more: 429
  TrustedProxies Proxies;             // whose X-Forwarded-For is believed
  std::function<void(const RequestDone&)> Done;  // called once for every request answered
};
