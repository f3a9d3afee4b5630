// The sandboxed replay that verifies a session: pathloom-headless --entries in a child process,
// with limits on its CPU time, memory, output and wall time, writing no file; forked by a replay
// worker (pathloom-headless --replay-worker, started once, replay_worker.h) or, without one,
// started anew. Its steps: start (fork or worker), collect the output, await the end, judge.
#pragma once

#include <cstddef>
#include <optional>
#include <shared_mutex>
#include <string>
#include <sys/types.h>
#include <vector>


// What one replay may use.
struct ReplayLimits {
  int CpuSeconds = 5;                          // RLIMIT_CPU, then the child is killed
  std::size_t MemoryBytes = 512u << 20;        // RLIMIT_AS, left out in sanitizer builds
  double WallSeconds = 15;                     // the child is killed after this
  std::size_t OutputBytes = 64u << 10;         // more standard output than this is a fault
};

// How a replay ended: finished, with what it wrote on its output, or why it did not.
struct SandboxedRun {
  enum class Kind { Finished, OverLimits, Failed };
  Kind Ending = Kind::Failed;
  std::string Output;   // for Finished
  std::string Message;  // for OverLimits and Failed
  bool Late = false;    // over its limits for its wall time alone
  double CpuSeconds = 0;  // the CPU time the replay's process used, user and system
};

struct ReplayEnd;
struct RunningReplay;

// Runs replays: headless is the pathloom-headless program, data the asset folder it plays in.
class Replayer {
 public:
  // Replays with the program headless in the asset folder data, within the limits.
  Replayer(std::string headless, std::string data, ReplayLimits limits)
      : headless_(std::move(headless)), data_(std::move(data)), limits_(limits) {}
  // Stops the worker, if one was started.
  ~Replayer();
  Replayer(const Replayer&) = delete;
  Replayer& operator=(const Replayer&) = delete;

  // Starts a replay worker, which later replays are forked by; false when it does not start
  // (replays then start the program each). Call it from a thread that lasts as long as the
  // replayer: the worker is killed when that thread ends.
  bool StartWorker();
  // Replays a plain script (the server's plain form of a session). A worker that has stopped
  // is started again for the next replay; this one starts the program.
  SandboxedRun Run(const std::string& script) const;

 private:
  // Sends a replay's descriptors to the worker; false when there is none, or it has stopped
  // (another is then started for the next replay).
  bool SendToWorker(int script, int output, int errors, int status) const;
  // Stops the worker whose socket is `control` and starts another.
  void RestartWorker(int control) const;
  // Starts the replay of the script, forked by the worker or started as a program; false when
  // it cannot start.
  bool Start(const std::string& script, RunningReplay& running) const;
  // Waits for the replay's end (killing it first when `stop`); nothing when the worker gave no
  // word of it.
  std::optional<ReplayEnd> AwaitEnd(const RunningReplay& running, bool stop) const;
  // Starts a worker, and stops it; with the mutex held.
  bool StartWorkerLocked() const;
  void StopWorkerLocked() const;

  std::string headless_;
  std::string data_;
  ReplayLimits limits_;
  mutable std::shared_mutex workerMutex_;  // shared while a replay is sent, whole to restart
  mutable int workerSocket_ = -1;
  mutable pid_t workerPid_ = -1;
};
