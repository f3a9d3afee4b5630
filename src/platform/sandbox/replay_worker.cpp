// The replay worker (see replay_worker.h).
#include "platform/sandbox/replay_worker.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Forks one replay process for each message that arrives on a control socket and reports on a
// per-replay status socket how each ended. SendReplay is the server's end: it packs limits and
// four descriptors into one message, which ReceiveReplay unpacks in ServeReplays. That loop forks,
// and the child goes through BeReplay and never returns to the loop. The map of running replays
// ties each process id to its status socket, from the fork until ReapEnded sends the result and
// removes the entry.
constexpr int kDescriptors = 4;

// A replay running: its status socket, and whether it has been killed.
struct Replay {
  int Status = -1;
  bool Killed = false;
};
using Running = std::map<pid_t, Replay>;

// Receives one replay: its limits and descriptors; false when the server has closed the socket.
// A message that is not a replay (no descriptors) is skipped.
bool ReceiveReplay(int control, ReplayChildLimits& limits, ReplayDescriptors& fds, bool& got) {
  got = false;
  msghdr message{};
  iovec data{&limits, sizeof limits};
  alignas(cmsghdr) char space[CMSG_SPACE(sizeof(int) * kDescriptors)];
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = space;
  message.msg_controllen = sizeof space;
  const ssize_t read = recvmsg(control, &message, MSG_CMSG_CLOEXEC);
  if (read == 0) return false;
  // An interrupted or empty read keeps the worker serving; any other error ends it like a closed
  // socket.
  if (read < 0) return errno == EINTR || errno == EAGAIN;
  const cmsghdr* header = CMSG_FIRSTHDR(&message);
  if (header == nullptr || header->cmsg_type != SCM_RIGHTS) return true;
  // The payload is what follows the header: four 4-byte descriptors give 16 / 4 = 4.
  const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
  int received[kDescriptors];
  std::memcpy(received, CMSG_DATA(header), sizeof(int) * std::min<std::size_t>(count, kDescriptors));
  if (count != kDescriptors || read != sizeof limits) {
    // Descriptors that arrived are already open in this process, so a rejected message must close
    // them or the long-lived worker would gather them.
    for (std::size_t i = 0; i < std::min<std::size_t>(count, kDescriptors); ++i) close(received[i]);
    return true;
  }
  fds = {received[0], received[1], received[2], received[3]};
  got = true;
  return true;
}

// The child's side of a fork: limits, its three descriptors, nothing else, the replay.
[[noreturn]] void BeReplay(const ReplayChildLimits& limits, const ReplayDescriptors& fds,
                           const std::function<int()>& replay) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  LimitReplay(limits);
  if (dup2(fds.Script, 0) < 0 || dup2(fds.Output, 1) < 0 || dup2(fds.Errors, 2) < 0) _exit(127);
  // This also drops the inherited control socket and the status sockets of other replays, which
  // would otherwise stay open as long as this child lives.
  close_range(3, ~0U, 0);
  // The worker blocks SIGCHLD and a fork inherits the mask, so the replay starts with it cleared.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  _exit(replay());
}

// Reaps the replays that ended and sends each how it ended.
void ReapEnded(Running& running) {
  ReplayEnd end;
  struct rusage usage {};
  pid_t pid;
  // Several ends can merge into one SIGCHLD, so this loops until no ended child is left.
  while ((pid = wait4(-1, &end.Status, WNOHANG, &usage)) > 0) {
    const auto found = running.find(pid);
    if (found == running.end()) continue;
    end.CpuMicros = CpuMicrosOf(usage);
    send(found->second.Status, &end, sizeof end, MSG_NOSIGNAL);
    close(found->second.Status);
    running.erase(found);
  }
}

}  // namespace

void LimitReplay(const ReplayChildLimits& limits) {
  const rlimit cpu{static_cast<rlim_t>(limits.CpuSeconds), static_cast<rlim_t>(limits.CpuSeconds)};
  setrlimit(RLIMIT_CPU, &cpu);
  if (limits.MemoryBytes > 0) {
    const rlimit memory{limits.MemoryBytes, limits.MemoryBytes};
    setrlimit(RLIMIT_AS, &memory);
  }
  // A size limit of 0 applies to regular files; output through pipes still passes.
  const rlimit noFiles{0, 0};  // no file may grow: the replay writes none
  setrlimit(RLIMIT_FSIZE, &noFiles);
  setrlimit(RLIMIT_CORE, &noFiles);
}

std::int64_t CpuMicrosOf(const struct rusage& usage) {
  const auto micros = [](const timeval& time) {
    // Widened before multiplying: 1 s and 250000 us give 1250000.
    return static_cast<std::int64_t>(time.tv_sec) * 1000000 + time.tv_usec;
  };
  return micros(usage.ru_utime) + micros(usage.ru_stime);
}

bool SendReplay(int worker, const ReplayChildLimits& limits, const ReplayDescriptors& fds) {
  // The order must match the one ReceiveReplay unpacks.
  const int sent[kDescriptors] = {fds.Script, fds.Output, fds.Errors, fds.Status};
  msghdr message{};
  ReplayChildLimits copy = limits;
  iovec data{&copy, sizeof copy};
  alignas(cmsghdr) char space[CMSG_SPACE(sizeof sent)] = {};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = space;
  message.msg_controllen = sizeof space;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof sent);
  std::memcpy(CMSG_DATA(header), sent, sizeof sent);
  ssize_t wrote;
  do {
    wrote = sendmsg(worker, &message, MSG_NOSIGNAL);
  } while (wrote < 0 && errno == EINTR);
  return wrote == static_cast<ssize_t>(sizeof copy);
}

void ServeReplays(int control, const std::function<int()>& replay) {
  sigset_t child;
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  // Blocked before the first fork, so that each child's end is held for the signalfd.
  sigprocmask(SIG_BLOCK, &child, nullptr);
  const int ended = signalfd(-1, &child, SFD_CLOEXEC | SFD_NONBLOCK);
  signal(SIGPIPE, SIG_IGN);
  const char ready = 'r';
  if (ended < 0 || send(control, &ready, 1, MSG_NOSIGNAL) != 1) return;
  Running running;
  bool serving = true;
  while (serving) {
    std::vector<pollfd> watched = {{control, POLLIN, 0}, {ended, POLLIN, 0}};
    for (const auto& [pid, child] : running) {
      // A killed replay's socket stays readable, since its byte is never read; watching it would
      // make poll return at once until the replay is reaped.
      if (!child.Killed) watched.push_back({child.Status, POLLIN, 0});
    }
    if (poll(watched.data(), watched.size(), -1) < 0) continue;
    if (watched[1].revents != 0) {
      signalfd_siginfo info;
      // Drained before reaping: a child that ends in between raises the signal again and is not
      // missed.
      while (read(ended, &info, sizeof info) > 0) {
      }
      ReapEnded(running);
    }
    // A byte from the server, or its end of the socket closed: the replay is over its limits.
    for (std::size_t i = 2; i < watched.size(); ++i) {
      if (watched[i].revents == 0) continue;
      for (auto& [pid, child] : running) {
        if (child.Status != watched[i].fd) continue;
        kill(pid, SIGKILL);
        child.Killed = true;
      }
    }
    if (watched[0].revents == 0) continue;
    ReplayChildLimits limits;
    ReplayDescriptors fds;
    bool got = false;
    serving = ReceiveReplay(control, limits, fds, got);
    if (!got) continue;
    const pid_t pid = fork();
    if (pid == 0) BeReplay(limits, fds, replay);
    // The worker's copies must go, or the server would never see the output end.
    close(fds.Script);
    close(fds.Output);
    close(fds.Errors);
    if (pid < 0) {
      close(fds.Status);  // the server reads no status: the replay failed
    } else {
      running[pid] = Replay{fds.Status, false};
    }
  }
  for (const auto& [pid, child] : running) kill(pid, SIGKILL);
}
