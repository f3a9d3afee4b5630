// The hall of fame's HTTP/1.1 layer, event-driven on Boost.Beast and Asio: one or two I/O
// threads run every socket, so an idle or slow connection holds no thread; a route's blocking
// work (replays, database queries) runs on worker threads taking turns between addresses, and
// cheap routes run on the I/O threads or on workers of their own, never behind the replays.
// Every request has limits on its size, its time and the connections of its address.
#pragma once

#include <functional>
#include <memory>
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

// One route: a method and an exact path ("GET" answers "HEAD" too).
struct Route {
  std::string Method;
  std::string Path;
  RouteWork Work = RouteWork::Inline;
  std::function<void(const HttpRequest&, HttpReply&)> Handle;
};

// What is known of a request once its answer has gone (or failed to go).
struct RequestDone {
  std::string_view Route;  // the route's path, "files" for the web folder, "" for none
  int Status = 0;
  double Seconds = 0;      // from its first byte to its answer's last
};

// How the layer runs.
struct HttpSettings {
  double RequestSeconds = 10;         // the most a request may take to arrive, headers and body
  std::optional<std::string> Web;     // the folder served at /, when given
  int IoThreads = 2;                  // threads running the sockets
  int QuickThreads = 4;               // workers of quick routes (tables)
  int ReplayThreads = 64;             // workers of replay routes (sessions)
  int MaxConnections = 16384;         // connections open at once; more are answered 503
  int ConnectionsPerAddress = 32;     // of one address (trusted proxies excepted); more: 429
  TrustedProxies Proxies;             // whose X-Forwarded-For is believed
  std::function<void(const RequestDone&)> Done;  // called once for every request answered
};

class HttpServer {
 public:
  // Serves the routes, and the web folder for GET and HEAD of any other path when given.
  HttpServer(HttpSettings settings, std::vector<Route> routes);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds the address (without SO_REUSEPORT); port 0 takes a free one. The port, or nothing.
  std::optional<int> Bind(const std::string& host, int port);
  // Serves until Stop.
  void Serve();
  // Stops serving; safe from another thread.
  void Stop();

 private:
  struct Impl;  // the sockets, the threads and the limits
  std::unique_ptr<Impl> impl_;
};
