// The replay worker: a pathloom-headless process, started once by the hall of fame's server, that
// forks a replay of each session it is sent, so that a replay costs a fork rather than starting
// a program. The server and the worker talk over a Unix socket (SOCK_SEQPACKET), one message a
// replay, which brings the replay's descriptors and limits.
#pragma once

#include <cstdint>
#include <functional>

struct rusage;

// What one replay may use, set in its own process before it runs.
struct ReplayChildLimits {
  std::int64_t CpuSeconds = 5;   // RLIMIT_CPU, then the replay is killed (SIGXCPU)
  std::uint64_t MemoryBytes = 0;  // RLIMIT_AS; 0 sets none (sanitizer builds)
};

// How a replay's process ended: its wait status and the CPU time it used (user and system, from
// its resource usage), what the worker writes on the replay's status socket.
struct ReplayEnd {
  int Status = 0;
  std::int64_t CpuMicros = 0;
};

// The descriptors of one replay: its script (read from its start), where its output and its
// errors go, and its status socket (the worker writes the replay's ReplayEnd there when it
// ends, and kills it when a byte comes from the server first).
struct ReplayDescriptors {
  int Script = -1;
  int Output = -1;
  int Errors = -1;
  int Status = -1;
};

// In a replay's own process, with only async-signal-safe calls: the limits, no file growth, no
// core file.
void LimitReplay(const ReplayChildLimits& limits);

// The CPU time, user and system, of a resource usage, in microseconds.
std::int64_t CpuMicrosOf(const struct rusage& usage);

// Sends one replay to the worker on the socket `worker`; false when the worker cannot take it
// (it has stopped).
bool SendReplay(int worker, const ReplayChildLimits& limits, const ReplayDescriptors& fds);

// Serves the replays sent on the socket `control` until it closes, then kills the replays still
// running and returns. Each is forked: the child limits itself, takes the descriptors as its
// standard input, output and error, closes every other, and ends with replay()'s status.
// Writes one byte on `control` first, once it serves.
void ServeReplays(int control, const std::function<int()>& replay);
