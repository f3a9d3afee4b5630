// The real pathloom-server run for a test (see server_process.h).
#include "server_process.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "headless_run.h"
#include "temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

// Forks and executes the server with its standard output on a pipe, then reads the first line from
// it to learn the port the system chose for port 0. After a failure port_ stays 0 and banner_
// empty, and a child that was forked is still ended by the destructor.
ServerProcess::ServerProcess(const std::string& folder, const std::vector<std::string>& arguments) {
  static int counter = 0;
  // The counter gives each server of this test program its own file, so a second one started in
  // the same folder does not mix its errors with the first's.
  errors_ = folder + "/server-errors-" + std::to_string(++counter) + ".txt";
  int out[2];
  if (pipe(out) != 0) {
    ADD_FAILURE() << "pipe";
    return;
  }
  std::vector<std::string> words = {PATHLOOM_SERVER, "--listen", "127.0.0.1:0"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  pid_ = fork();
  if (pid_ == 0) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    // execv needs a null pointer after the last argument; the others point into words, which stays
    // alive in the child until the program is replaced.
    argv.push_back(nullptr);
    if (chdir(folder.c_str()) != 0) _exit(126);
    const int errors = open(errors_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(out[1], 1);
    dup2(errors, 2);
    close(out[0]);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit leaves without running the test program's exit handlers
    // or flushing its copied buffers a second time.
    _exit(127);
  }
  // With the parent's write end closed, a server that dies before its first line gives end of
  // file, and the loop below breaks at once instead of waiting out the 10 seconds.
  close(out[1]);
  // The first line says where it serves: "pathloom-server: serving http://127.0.0.1:PORT/ ...".
  std::string line;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (line.find('\n') == std::string::npos && Clock::now() < deadline) {
    pollfd fd{out[0], POLLIN, 0};
    // The short timeout brings the loop back to its deadline check even when the server prints
    // nothing.
    if (poll(&fd, 1, 100) <= 0) continue;
    char c;
    if (read(out[0], &c, 1) != 1) break;
    line += c;
  }
  close(out[0]);
  const std::size_t at = line.find("http://127.0.0.1:");
  if (at == std::string::npos) {
    ADD_FAILURE() << "the server did not start: " << line << FileBytes(errors_);
    return;
  }
  port_ = std::stoi(line.substr(at + 17));
  banner_ = line.substr(0, line.size() - 1);
}

// Asks politely first: 50 checks 100 ms apart give the server about 5 seconds to end on SIGTERM,
// then Kill forces it. After Kill or Wait pid_ is -1 and nothing is left to do.
ServerProcess::~ServerProcess() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  Kill();
}

void ServerProcess::Kill() {
  // The check matters beyond saving work: kill with a pid of -1 would signal every process this
  // user may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void ServerProcess::Terminate() const {
  if (pid_ > 0) kill(pid_, SIGTERM);
}

// Polls every 20 ms instead of blocking, so that the deadline can be kept. A server already waited
// for gives -1 at once.
int ServerProcess::Wait(double seconds) {
  if (pid_ <= 0) return -1;
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) != pid_) {
    if (Clock::now() >= deadline) {
      Kill();
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Once reaped, the process id may be given to another process, so it is forgotten here and the
  // destructor cannot signal a stranger.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ServerProcess::Errors() const { return FileBytes(errors_); }

// Gives -1 when there is no such line, as after Kill or Wait, when no /proc folder matches the
// pid.
long ServerProcess::PeakKilobytes() const {
  const std::string status = FileBytes("/proc/" + std::to_string(pid_) + "/status");
  const std::size_t at = status.find("VmHWM:");
  return at == std::string::npos ? -1 : std::stol(status.substr(at + 6));
}

int ServerProcess::Descriptors() const {
  int count = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/fd")) {
    ++count;
  }
  return count;
}

void RaiseDescriptorLimit(long count) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  const auto wanted = static_cast<rlim_t>(count);
  // Neither limit is ever lowered. The hard limit goes up first, as the soft one may not exceed
  // it: with 1024 and 4096, a count of 8192 raises both, a count of 2048 only the soft one.
  if (limit.rlim_max < wanted) limit.rlim_max = wanted;
  if (limit.rlim_cur < wanted) limit.rlim_cur = wanted;
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) ADD_FAILURE() << "cannot raise the descriptor limit to " << count;
}

int StatusOf(const std::string& answer) {
  // "HTTP/1.1 " takes 9 characters and the status the next 3, so anything shorter than 12 has no
  // full status.
  if (!answer.starts_with("HTTP/1.1 ") || answer.size() < 12) return 0;
  return std::stoi(answer.substr(9, 3));
}

std::string BodyOf(const std::string& answer) {
  const std::size_t end = answer.find("\r\n\r\n");
  return end == std::string::npos ? "" : answer.substr(end + 4);
}

ServerRun RunServerCommand(const std::string& folder, const std::string& arguments) {
  const HeadlessRun run = RunInFolder(folder, "'" PATHLOOM_SERVER "' " + arguments);
  return {run.status, run.out, run.err};
}

// Binding to `from` before connecting makes the server see that address as its client; the local
// port stays 0, so the system picks a free one. The caller owns the socket and closes it.
int ConnectFrom(int port, const std::string& from) {
  const int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock < 0) return -1;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1 ||
      bind(sock, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(sock);
    return -1;
  }
  return sock;
}

std::string RawExchange(int port, const std::vector<std::string>& pieces, double pause, double seconds,
                        const std::string& from) {
  const int sock = ConnectFrom(port, from);
  if (sock < 0) return "";
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  std::string answer;
  bool open = true;
  // Reads what has come within `wait` seconds; false once the server has closed.
  auto take = [&](double wait) {
    const auto until = Clock::now() + std::chrono::duration<double>(wait);
    do {
      pollfd fd{sock, POLLIN, 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      // `continue` goes to the loop's condition, so even a wait of 0 polls once. The floor of 0 is
      // needed because poll takes a negative timeout as waiting forever.
      if (poll(&fd, 1, static_cast<int>(std::max<long>(0, left.count()))) <= 0) continue;
      char buffer[4096];
      const ssize_t got = recv(sock, buffer, sizeof buffer, 0);
      if (got <= 0) return false;
      answer.append(buffer, static_cast<std::size_t>(got));
    } while (Clock::now() < until);
    return true;
  };
  for (const std::string& piece : pieces) {
    if (!open || Clock::now() > deadline) break;
    // MSG_NOSIGNAL turns a connection closed by the server into an error here, where SIGPIPE would
    // end the test program. `open` stays true, so an answer sent before the close is still read
    // below.
    if (send(sock, piece.data(), piece.size(), MSG_NOSIGNAL) < 0) break;
    open = take(pause);
  }
  while (open && Clock::now() < deadline) open = take(0.1);
  close(sock);
  return answer;
}

std::pair<int, std::string> PostFrom(const std::string& from, int port, const std::string& path,
                                     const std::string& body) {
  // "Connection: close" asks the server to close after its answer, which is what lets RawExchange
  // return before its 30 seconds are over.
  const std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                              "Content-Type: text/plain\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n\r\n" + body;
  const std::string answer = RawExchange(port, {request}, 0, 30, from);
  return {StatusOf(answer), BodyOf(answer)};
}
