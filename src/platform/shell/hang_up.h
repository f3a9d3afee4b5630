// A hang-up (SIGHUP, the terminal closing) ending the window game as SIGTERM does.
#pragma once

#include <csignal>

// While it lives, SIGHUP goes to the handler that takes SIGTERM, as if SIGTERM had come: the
// window back end turns that into the window's closing, so the game ends its normal way (a
// recording gets its last wait). Made after the window opens, when that handler is in place;
// when no handler takes SIGTERM, or SIGHUP is ignored or taken already (nohup), SIGHUP is left
// as it is.
class HangUpAsTerminate {
 public:
  HangUpAsTerminate();
  // Gives SIGHUP back what it had.
  ~HangUpAsTerminate();
  HangUpAsTerminate(const HangUpAsTerminate&) = delete;
  HangUpAsTerminate& operator=(const HangUpAsTerminate&) = delete;

 private:
  struct sigaction previous_ {};  // what SIGHUP had before
  bool installed_ = false;        // SIGHUP was handed to SIGTERM's handler
};
