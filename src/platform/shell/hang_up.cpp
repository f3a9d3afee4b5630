// A hang-up ending the window game as SIGTERM does (see hang_up.h).
#include "platform/shell/hang_up.h"

namespace {

// The handler SIGTERM had when SIGHUP was sent to it.
void (*terminateHandler)(int) = nullptr;

void OnHangUp(int) {
  // Calling a handler is as safe in a signal handler as the handler itself.
  if (terminateHandler != nullptr) terminateHandler(SIGTERM);
}

}  // namespace

HangUpAsTerminate::HangUpAsTerminate() {
  struct sigaction terminate {};
  if (sigaction(SIGTERM, nullptr, &terminate) != 0 || (terminate.sa_flags & SA_SIGINFO) != 0 ||
      terminate.sa_handler == SIG_DFL || terminate.sa_handler == SIG_IGN) {
    return;
  }
  if (sigaction(SIGHUP, nullptr, &previous_) != 0 || (previous_.sa_flags & SA_SIGINFO) != 0 ||
      previous_.sa_handler != SIG_DFL) {
    return;
  }
  terminateHandler = terminate.sa_handler;
  struct sigaction hangUp {};
  hangUp.sa_handler = OnHangUp;
  sigemptyset(&hangUp.sa_mask);
  installed_ = sigaction(SIGHUP, &hangUp, nullptr) == 0;
}

HangUpAsTerminate::~HangUpAsTerminate() {
  if (installed_) sigaction(SIGHUP, &previous_, nullptr);
}
