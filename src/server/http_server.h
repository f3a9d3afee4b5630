// The hall of fame's HTTP/1.1 layer, event-driven on Boost.Beast and Asio: one I/O thread
// (by default) runs every socket, so an idle or slow connection holds no thread; a route's blocking
// work (replays, database queries) runs on worker threads taking turns between addresses, and
// cheap routes run on the I/O threads or on workers of their own, never behind the replays.
// Every request has limits on its size, its time and the connections of its address.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/http_routes.h"

class HttpServer {
 public:
  // Serves the routes, and the web folder for GET and HEAD of any other path when given.
  HttpServer(HttpSettings settings, std::vector<Route> routes);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds the address (without SO_REUSEPORT); port 0 takes a free one. The port, or nothing.
  std::optional<int> Bind(const std::string& host, int port);
  // Serves until Stop, or until a Drain has answered every request in hand; gives how many
  // requests read whole were left unanswered.
  int Serve();
  // Stops taking connections and lets the requests in hand (replays included) finish and be
  // answered, each answer closing its connection; Serve returns once none is left. Safe from
  // another thread.
  void Drain();
  // Stops serving at once; safe from another thread.
  void Stop();

 private:
  struct Impl;  // the sockets, the threads and the limits
  std::unique_ptr<Impl> impl_;
};
