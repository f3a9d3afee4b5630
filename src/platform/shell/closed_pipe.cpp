// A program whose output or standard error is a pipe closed at its other end goes on.
#include "platform/shell/closed_pipe.h"

#include <csignal>

void KeepGoingOnClosedPipes() { std::signal(SIGPIPE, SIG_IGN); }
