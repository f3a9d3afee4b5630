// A replay in a child process with limits (see sandboxed_replay.h).
#include "platform/sandbox/sandboxed_replay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/sandbox/replay_worker.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long a replay's status may take to come from the worker once its output has ended.
constexpr int kWorkerPatienceMs = 5000;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCanLimitMemory = false;  // the sanitizer maps terabytes of shadow memory
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kCanLimitMemory = false;
#else
constexpr bool kCanLimitMemory = true;
#endif
#else
constexpr bool kCanLimitMemory = true;
#endif

// A file descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Close(); }
  Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    Close();
    fd_ = other.Release();
    return *this;
  }
  // The descriptor, -1 when there is none.
  int get() const { return fd_; }
  // Gives up the descriptor without closing it.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes the descriptor, if there is one.
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// The script in an anonymous memory file, read from its start: the child's standard input, so
// that neither side can block the other on a full pipe.
int ScriptInput(const std::string& script) {
  const int fd = memfd_create("pathloom-session", MFD_CLOEXEC);
  if (fd < 0) return -1;
  std::size_t done = 0;
  while (done < script.size()) {
    const ssize_t wrote = ::write(fd, script.data() + done, script.size() - done);
    if (wrote <= 0) {
      ::close(fd);
      return -1;
    }
    done += static_cast<std::size_t>(wrote);
  }
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

// The limits a replay's own process sets.
ReplayChildLimits ChildLimits(const ReplayLimits& limits) {
  return {limits.CpuSeconds, kCanLimitMemory ? limits.MemoryBytes : 0};
}

// In the child, between fork and exec, only async-signal-safe calls: the limits (none for the
// worker, whose replays set their own), the three standard descriptors, no other descriptor of
// the server's, then the program with an empty environment.
[[noreturn]] void BecomeProgram(const ReplayChildLimits* limits, int input, int output, int errors,
                                char* const* argv) {
  if (limits != nullptr) {
    LimitReplay(*limits);
  } else {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // the worker ends with the server
  }
  if (dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(errors, 2) < 0) _exit(127);
  close_range(3, ~0U, 0);
  char* const environment[] = {nullptr};
  execve(argv[0], argv, environment);
  _exit(127);
}

// Waits for a byte or an int on a socket, at most `milliseconds`; the bytes read, 0 at its end
// or when nothing came in time.
ssize_t ReadWithin(int fd, void* into, std::size_t size, int milliseconds) {
  pollfd watched{fd, POLLIN, 0};
  int ready;
  do {
    ready = poll(&watched, 1, milliseconds);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return 0;
  const ssize_t got = ::read(fd, into, size);
  return got < 0 ? 0 : got;
}

// A pipe with its reading and writing ends closed on exec; nothing when none can be made.
std::optional<std::pair<Descriptor, Descriptor>> PipeOf() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  return std::make_pair(Descriptor(ends[0]), Descriptor(ends[1]));
}

// What a replay wrote on its output and its errors, and whether it was cut short for writing
// too much or taking too long.
struct Collected {
  std::string Output;
  std::string Errors;
  bool TooMuch = false;
  bool Late = false;
};

// Reads the replay's output and errors until both end, it writes too much or its wall time is
// up. The writing ends must be closed on this side.
Collected Collect(int output, int errors, const ReplayLimits& limits) {
  Collected collected;
  const auto deadline =
      Clock::now() + std::chrono::milliseconds(static_cast<long>(limits.WallSeconds * 1000));
  bool open[2] = {true, true};
  const int fds[2] = {output, errors};
  std::string* into[2] = {&collected.Output, &collected.Errors};
  while ((open[0] || open[1]) && !collected.TooMuch) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      collected.Late = true;
      break;
    }
    pollfd watched[2] = {{open[0] ? fds[0] : -1, POLLIN, 0}, {open[1] ? fds[1] : -1, POLLIN, 0}};
    if (poll(watched, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
      if (watched[i].fd < 0 || watched[i].revents == 0) continue;
      const ssize_t got = ::read(watched[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        open[i] = false;
        continue;
      }
      into[i]->append(buffer, static_cast<std::size_t>(got));
      collected.TooMuch = into[i]->size() > limits.OutputBytes;
    }
  }
  return collected;
}

// A replay that failed, for the reason given.
SandboxedRun Failure(std::string message) {
  SandboxedRun outcome;
  outcome.Message = std::move(message);
  return outcome;
}

// What a replay that ended gave: over its limits when it was cut short or killed for its CPU
// time, failed when it did not end well, else its entries.
SandboxedRun Judge(const Collected& collected, const ReplayEnd& end) {
  SandboxedRun outcome;
  outcome.CpuSeconds = static_cast<double>(end.CpuMicros) / 1e6;
  const int status = end.Status;
  if (collected.Late || collected.TooMuch ||
      (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))) {
    outcome.Ending = SandboxedRun::Kind::OverLimits;
    outcome.Late = collected.Late;
    outcome.Message = collected.Late      ? "the replay took longer than its time"
                      : collected.TooMuch ? "the replay wrote too much"
                                          : "the replay used up its CPU time";
    return outcome;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    outcome.Message = "the replay failed: " + collected.Errors.substr(0, 200);
    return outcome;
  }
  outcome.Ending = SandboxedRun::Kind::Finished;
  outcome.Output = collected.Output;
  return outcome;
}

}  // namespace

// A replay started: where its output and errors come from, and its process (started as a
// program) or its status socket (forked by the worker).
struct RunningReplay {
  Descriptor Output;
  Descriptor Errors;
  Descriptor Status;
  pid_t Child = -1;
};

Replayer::~Replayer() {
  std::unique_lock<std::shared_mutex> lock(workerMutex_);
  StopWorkerLocked();
}

bool Replayer::StartWorker() {
  std::unique_lock<std::shared_mutex> lock(workerMutex_);
  return StartWorkerLocked();
}

bool Replayer::StartWorkerLocked() const {
  int sockets[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) return false;
  Descriptor ours(sockets[0]), theirs(sockets[1]);
  Descriptor nothing(::open("/dev/null", O_RDWR | O_CLOEXEC));
  std::string program = headless_, entries = "--entries", worker = "--replay-worker", data = "--data",
              folder = data_, stdinName = "-";
  char* argv[] = {program.data(), entries.data(), worker.data(), data.data(), folder.data(),
                  stdinName.data(), nullptr};
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) BecomeProgram(nullptr, theirs.get(), nothing.get(), 2, argv);
  theirs.Close();
  char ready = 0;
  if (ReadWithin(ours.get(), &ready, 1, 10000) != 1 || ready != 'r') {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return false;
  }
  workerSocket_ = ours.Release();
  workerPid_ = child;
  return true;
}

void Replayer::StopWorkerLocked() const {
  if (workerSocket_ < 0) return;
  // Its socket closed, the worker kills its replays and ends.
  ::close(workerSocket_);
  workerSocket_ = -1;
  while (waitpid(workerPid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  workerPid_ = -1;
}

bool Replayer::SendToWorker(int script, int output, int errors, int status) const {
  int failed = -1;
  {
    std::shared_lock<std::shared_mutex> lock(workerMutex_);
    if (workerSocket_ < 0) return false;
    if (SendReplay(workerSocket_, ChildLimits(limits_), {script, output, errors, status})) return true;
    failed = workerSocket_;
  }
  RestartWorker(failed);
  return false;
}

void Replayer::RestartWorker(int control) const {
  std::unique_lock<std::shared_mutex> lock(workerMutex_);
  if (workerSocket_ != control) return;  // another replay has restarted it already
  StopWorkerLocked();
  StartWorkerLocked();
}

SandboxedRun Replayer::Run(const std::string& script) const {
  RunningReplay running;
  if (!Start(script, running)) {
    return Failure(std::string("cannot start the replay: ") + std::strerror(errno));
  }
  const Collected collected = Collect(running.Output.get(), running.Errors.get(), limits_);
  const std::optional<ReplayEnd> end = AwaitEnd(running, collected.TooMuch || collected.Late);
  if (!end) return Failure("the replay worker gave no status");
  return Judge(collected, *end);
}

bool Replayer::Start(const std::string& script, RunningReplay& running) const {
  Descriptor input(ScriptInput(script));
  auto output = PipeOf();
  auto errors = PipeOf();
  if (input.get() < 0 || !output || !errors) return false;
  running.Output = std::move(output->first);
  running.Errors = std::move(errors->first);
  // With a worker, the replay is its fork, whose end comes on a socket of its own.
  int sockets[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) == 0) {
    Descriptor theirs(sockets[1]);
    running.Status = Descriptor(sockets[0]);
    if (!SendToWorker(input.get(), output->second.get(), errors->second.get(), theirs.get())) {
      running.Status.Close();
    }
  }
  if (running.Status.get() >= 0) return true;
  std::string program = headless_, entries = "--entries", data = "--data", folder = data_,
              stdinName = "-";
  char* argv[] = {program.data(), entries.data(), data.data(), folder.data(), stdinName.data(),
                  nullptr};
  const ReplayChildLimits limits = ChildLimits(limits_);
  running.Child = fork();
  if (running.Child < 0) return false;
  if (running.Child == 0) {
    BecomeProgram(&limits, input.get(), output->second.get(), errors->second.get(), argv);
  }
  return true;
}

std::optional<ReplayEnd> Replayer::AwaitEnd(const RunningReplay& running, bool stop) const {
  ReplayEnd end;
  if (running.Child > 0) {
    if (stop) kill(running.Child, SIGKILL);
    struct rusage usage {};
    while (wait4(running.Child, &end.Status, 0, &usage) < 0 && errno == EINTR) {
    }
    end.CpuMicros = CpuMicrosOf(usage);
    return end;
  }
  // A byte asks the worker to kill the replay; its end comes once it has ended.
  if (stop) ::send(running.Status.get(), "k", 1, MSG_NOSIGNAL);
  if (ReadWithin(running.Status.get(), &end, sizeof end, kWorkerPatienceMs) != sizeof end) {
    ::send(running.Status.get(), "k", 1, MSG_NOSIGNAL);  // a replay still running is killed
    return std::nullopt;
  }
  return end;
}
