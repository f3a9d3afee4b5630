// The replay that verifies a session, in a child process with limits (see replay.h).
#include "server/replay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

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
  int get() const { return fd_; }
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

// In the child, between fork and exec, only async-signal-safe calls: limits, the three standard
// descriptors, no other descriptor of the server's, then the program with an empty environment.
[[noreturn]] void BecomeReplay(const ReplayLimits& limits, int input, int output, int errors,
                               char* const* argv) {
  const rlimit cpu{static_cast<rlim_t>(limits.CpuSeconds), static_cast<rlim_t>(limits.CpuSeconds)};
  setrlimit(RLIMIT_CPU, &cpu);
  if (kCanLimitMemory) {
    const rlimit memory{limits.MemoryBytes, limits.MemoryBytes};
    setrlimit(RLIMIT_AS, &memory);
  }
  const rlimit noFiles{0, 0};  // no file may grow: the replay writes none
  setrlimit(RLIMIT_FSIZE, &noFiles);
  setrlimit(RLIMIT_CORE, &noFiles);
  if (dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(errors, 2) < 0) _exit(127);
  close_range(3, ~0U, 0);
  char* const environment[] = {nullptr};
  execve(argv[0], argv, environment);
  _exit(127);
}

}  // namespace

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
  std::string program = headless_, entries = "--entries", data = "--data", folder = data_,
              stdinName = "-";
  char* argv[] = {program.data(), entries.data(), data.data(), folder.data(), stdinName.data(),
                  nullptr};
  const pid_t child = fork();
  if (child < 0) {
    outcome.Message = std::string("cannot start the replay: ") + std::strerror(errno);
    return outcome;
  }
  if (child == 0) BecomeReplay(limits_, input.get(), outWrite.get(), errWrite.get(), argv);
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
  if (tooMuch || late) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (late || tooMuch || (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU ||
                                                  WTERMSIG(status) == SIGKILL))) {
    outcome.Ending = ReplayOutcome::Kind::OverLimits;
    outcome.Message = late ? "the replay took longer than its time"
                           : tooMuch ? "the replay wrote too much" : "the replay used up its CPU time";
    return outcome;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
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
