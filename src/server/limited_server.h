// An HTTP server whose every request must arrive within a set time: cpp-httplib's own timeout
// counts each read alone, so a client sending a byte now and then (slowloris) would hold a
// connection for ever; here the request's whole header and body share one deadline.
#pragma once

#include <httplib.h>

class LimitedServer : public httplib::Server {
 public:
  // requestSeconds: the most a request may take to arrive, from its first byte.
  explicit LimitedServer(double requestSeconds);

  // Whether the request being handled on this thread ran out of time while its body was read.
  static bool RequestTimedOut();
  // Closes the connection after the answer to the request being handled on this thread: after
  // an error the rest of what the client sent cannot be trusted to be a request.
  static void CloseAfterThisRequest();

 private:
  bool process_and_close_socket(socket_t sock) override;

  double requestSeconds_;
};
