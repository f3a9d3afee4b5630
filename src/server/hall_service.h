// The hall of fame over HTTP: the deal of the day, sessions sent to be verified and stored, the
// tables as JSON and as a page, and the browser version's files.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "server/hall_of_fame.h"
#include "server/hall_settings.h"
#include "server/replay.h"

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
