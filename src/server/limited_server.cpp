// An HTTP server whose every request must arrive within a set time (see limited_server.h).
#include "server/limited_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kReadTimeoutMilliseconds = 5000;   // the longest pause within a request
constexpr int kWriteTimeoutMilliseconds = 5000;  // the longest a client may leave an answer unread
constexpr auto kAnswerTime = std::chrono::seconds(30);  // the longest an answer may take to send
constexpr int kKeepAliveSeconds = 5;             // an idle kept connection is closed after this
constexpr int kKeepAliveMilliseconds = kKeepAliveSeconds * 1000;
constexpr int kRequestsPerConnection = 100;
constexpr int kStopCheckMilliseconds = 100;

// Waits for the socket to be readable or writable, at most `milliseconds`; true when it is.
bool WaitFor(int sock, short events, int milliseconds) {
  pollfd fd{sock, events, 0};
  int result;
  do {
    result = poll(&fd, 1, milliseconds);
  } while (result < 0 && errno == EINTR);
  return result > 0;
}

// The address and port of a socket's end, as text.
void AddressOf(const sockaddr_storage& address, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = "";
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}

// The connection as cpp-httplib reads and writes it: buffered reads that give up at the
// request's deadline, writes that give up when the client reads nothing for a while or has not
// taken the whole answer in time.
class DeadlineStream : public httplib::Stream {
 public:
  explicit DeadlineStream(int sock) : sock_(sock) {}

  void StartRequest(double seconds) {
    deadline_ = Clock::now() + std::chrono::microseconds(static_cast<long>(seconds * 1e6));
    timedOut_ = false;
    answering_ = false;
  }
  bool TimedOut() const { return timedOut_; }

  bool is_readable() const override { return start_ < end_ || WaitFor(sock_, POLLIN, 0); }
  bool is_writable() const override { return WaitFor(sock_, POLLOUT, kWriteTimeoutMilliseconds); }

  ssize_t read(char* ptr, size_t size) override {
    if (start_ == end_ && !Fill()) return -1;
    const std::size_t taken = std::min(size, end_ - start_);
    std::copy(buffer_ + start_, buffer_ + start_ + taken, ptr);
    start_ += taken;
    return static_cast<ssize_t>(taken);
  }

  ssize_t write(const char* ptr, size_t size) override {
    // The answer, however large, must be taken by the client within its time.
    if (!answering_) answerDeadline_ = Clock::now() + kAnswerTime;
    answering_ = true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(answerDeadline_ - Clock::now()).count();
    if (left <= 0 ||
        !WaitFor(sock_, POLLOUT, static_cast<int>(std::min<long>(left, kWriteTimeoutMilliseconds)))) {
      return -1;
    }
    ssize_t sent;
    do {
      sent = send(sock_, ptr, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      AddressOf(address, ip, port);
    }
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      AddressOf(address, ip, port);
    }
  }
  socket_t socket() const override { return sock_; }

 private:
  // Reads what has come, waiting at most to the deadline; false at the end, on an error, after
  // a long pause or at the deadline.
  bool Fill() {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
    if (left <= 0) {
      timedOut_ = true;
      return false;
    }
    if (!WaitFor(sock_, POLLIN, static_cast<int>(std::min<long>(left, kReadTimeoutMilliseconds)))) {
      timedOut_ = left <= kReadTimeoutMilliseconds;  // the wait ended at the deadline
      return false;
    }
    ssize_t got;
    do {
      got = recv(sock_, buffer_, sizeof buffer_, 0);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return false;
    start_ = 0;
    end_ = static_cast<std::size_t>(got);
    return true;
  }

  int sock_;
  char buffer_[4096];
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  Clock::time_point deadline_;
  bool timedOut_ = false;
  Clock::time_point answerDeadline_;
  bool answering_ = false;
};

thread_local const DeadlineStream* currentStream = nullptr;
thread_local bool closeAfterRequest = false;

}  // namespace

LimitedServer::LimitedServer(double requestSeconds) : requestSeconds_(requestSeconds) {
  set_keep_alive_max_count(kRequestsPerConnection);
  set_keep_alive_timeout(kKeepAliveSeconds);
}

bool LimitedServer::RequestTimedOut() { return currentStream != nullptr && currentStream->TimedOut(); }

void LimitedServer::CloseAfterThisRequest() { closeAfterRequest = true; }

bool LimitedServer::process_and_close_socket(socket_t sock) {
  DeadlineStream stream(sock);
  currentStream = &stream;
  bool served = true;
  for (int count = kRequestsPerConnection; count > 0 && served; --count) {
    // A kept connection waits for its next request, and stops waiting when the server stops.
    bool ready = stream.is_readable();
    for (int waited = 0; !ready && waited < kKeepAliveMilliseconds && is_running();
         waited += kStopCheckMilliseconds) {
      ready = WaitFor(sock, POLLIN, kStopCheckMilliseconds);
    }
    if (!ready || !is_running()) break;
    stream.StartRequest(requestSeconds_);
    closeAfterRequest = false;
    bool closed = false;
    served = process_request(stream, count == 1, closed, nullptr) && !closed &&
             !closeAfterRequest && !stream.TimedOut();
  }
  currentStream = nullptr;
  shutdown(sock, SHUT_RDWR);
  close(sock);
  return served;
}
