// The replay that verifies a session, in a child process with limits (see replay.h).
#include "server/replay.h"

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

#include "platform/session/replay_worker.h"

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
  int get() const { return fd_; }
  // Gives up the descriptor without closing it.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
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

}  // namespace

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

ReplayOutcome Replayer::Replay(const std::string& script) const {
  ReplayOutcome outcome;
  Descriptor input(ScriptInput(script));
  int out[2];
  int err[2];
  if (input.get() < 0 || pipe2(out, O_CLOEXEC) != 0) {
    outcome.Message = std::string("cannot start the replay: ") + std::strerror(errno);
    return outcome;
  }
  Descriptor outRead(out[0]), outWrite(out[1]);
  if (pipe2(err, O_CLOEXEC) != 0) {
    outcome.Message = std::string("cannot start the replay: ") + std::strerror(errno);
    return outcome;
  }
  Descriptor errRead(err[0]), errWrite(err[1]);
  // With a worker, the replay is its fork, whose wait status comes on a socket of its own.
  Descriptor status;
  int sockets[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) == 0) {
    Descriptor theirs(sockets[1]);
    status = Descriptor(sockets[0]);
    if (!SendToWorker(input.get(), outWrite.get(), errWrite.get(), theirs.get())) status.Close();
  }
  pid_t child = -1;
  if (status.get() < 0) {
    std::string program = headless_, entries = "--entries", data = "--data", folder = data_,
                stdinName = "-";
    char* argv[] = {program.data(), entries.data(), data.data(), folder.data(), stdinName.data(),
                    nullptr};
    const ReplayChildLimits limits = ChildLimits(limits_);
    child = fork();
    if (child < 0) {
      outcome.Message = std::string("cannot start the replay: ") + std::strerror(errno);
      return outcome;
    }
    if (child == 0) BecomeProgram(&limits, input.get(), outWrite.get(), errWrite.get(), argv);
  }
  outWrite.Close();
  errWrite.Close();
  input.Close();

  std::string output, errors;
  bool tooMuch = false;
  bool late = false;
  const auto deadline =
      Clock::now() + std::chrono::milliseconds(static_cast<long>(limits_.WallSeconds * 1000));
  bool outOpen = true, errOpen = true;
  while ((outOpen || errOpen) && !tooMuch && !late) {
    pollfd fds[2] = {{outOpen ? outRead.get() : -1, POLLIN, 0},
                     {errOpen ? errRead.get() : -1, POLLIN, 0}};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      late = true;
      break;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        (i == 0 ? outOpen : errOpen) = false;
        continue;
      }
      std::string& into = i == 0 ? output : errors;
      into.append(buffer, static_cast<std::size_t>(got));
      tooMuch = into.size() > limits_.OutputBytes;
    }
  }
  int waited = 0;
  if (child > 0) {
    if (tooMuch || late) kill(child, SIGKILL);
    while (waitpid(child, &waited, 0) < 0 && errno == EINTR) {
    }
  } else {
    // A byte asks the worker to kill the replay; the status comes once it has ended.
    if (tooMuch || late) ::send(status.get(), "k", 1, MSG_NOSIGNAL);
    if (ReadWithin(status.get(), &waited, sizeof waited, kWorkerPatienceMs) != sizeof waited) {
      ::send(status.get(), "k", 1, MSG_NOSIGNAL);  // a replay still running is killed
      outcome.Message = "the replay worker gave no status";
      return outcome;
    }
  }
  if (late || tooMuch || (WIFSIGNALED(waited) && (WTERMSIG(waited) == SIGXCPU ||
                                                  WTERMSIG(waited) == SIGKILL))) {
    outcome.Ending = ReplayOutcome::Kind::OverLimits;
    outcome.Message = late ? "the replay took longer than its time"
                           : tooMuch ? "the replay wrote too much" : "the replay used up its CPU time";
    return outcome;
  }
  if (!WIFEXITED(waited) || WEXITSTATUS(waited) != 0) {
    outcome.Message = "the replay failed: " + errors.substr(0, 200);
    return outcome;
  }
  std::size_t start = 0;
  while (start < output.size()) {
    const std::size_t end = output.find('\n', start);
    if (end == std::string::npos) break;
    if (const auto entry = ReadEntryLine(std::string_view(output).substr(start, end - start))) {
      outcome.Entries.push_back(*entry);
    }
    start = end + 1;
  }
  outcome.Ending = ReplayOutcome::Kind::Finished;
  return outcome;
}

ReplaySlots::Turn ReplaySlots::Wait(double patience) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (free_ == 0 && waiting_ >= waitingRoom_) return Turn(nullptr);
  ++waiting_;
  const bool got = freed_.wait_for(lock, std::chrono::duration<double>(patience),
                                   [this] { return free_ > 0; });
  --waiting_;
  if (!got) return Turn(nullptr);
  --free_;
  return Turn(this);
}

int ReplaySlots::Waiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_;
}

ReplaySlots::Turn::~Turn() {
  if (slots_ == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(slots_->mutex_);
    ++slots_->free_;
  }
  slots_->freed_.notify_one();
}
