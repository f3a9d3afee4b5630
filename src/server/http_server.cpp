// The hall of fame's HTTP/1.1 layer (see http_server.h): the listening socket and the I/O
// threads; each connection is served by http_connection.h, its steps in the http_connection*.cpp
// files.
#include "server/http_server.h"

#include <malloc.h>
#include <sys/socket.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <algorithm>
#include <chrono>
#include <thread>

#include "server/http_connection.h"
#include "server/http_shared.h"

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

constexpr auto kAcceptPause = std::chrono::milliseconds(50);  // after running out of descriptors
constexpr auto kTrimEvery = std::chrono::seconds(2);
constexpr auto kDrainCheck = std::chrono::milliseconds(20);  // how often a drain looks for its end
constexpr int kTrimAfter = 1000;  // connections closed since the most open, before memory is given back

// The address of a connection's peer as the server names it (IPv4 mapped into IPv6 as IPv4).
std::string PeerOf(const tcp::socket& socket) {
  error_code error;
  const tcp::endpoint peer = socket.remote_endpoint(error);
  if (error) return "";
  const auto address = peer.address();
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
  }
  return address.to_string();
}

// Turns a connection away past a limit: a short answer sent if the socket takes it at once,
// then the connection closed without waiting for anything.
void TurnAway(tcp::socket& socket, int status, const char* reason) {
  const std::string body = std::string("{\"error\":\"") + reason + "\"}";
  const std::string answer = "HTTP/1.1 " + std::to_string(status) +
                             (status == 429 ? " Too Many Requests" : " Service Unavailable") +
                             "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body;
  ::send(socket.native_handle(), answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  error_code ignored;
  socket.shutdown(tcp::socket::shutdown_send, ignored);
  socket.close(ignored);
}

}  // namespace

struct HttpServer::Impl {
  Impl(HttpSettings settings, std::vector<Route> routes)
      : acceptor(asio::make_strand(io)), pause(acceptor.get_executor()), trim(acceptor.get_executor()),
        drained(acceptor.get_executor()),
        shared(std::make_shared<HttpShared>(std::move(settings), std::move(routes))) {}
  ~Impl() {
    // The workers end while the I/O context they answer through still stands.
    shared->Quick.reset();
    shared->Replays.reset();
  }

  void Accept();
  void Admit(tcp::socket socket);
  void Trim();
  void WaitForDrained();

  asio::io_context io;
  tcp::acceptor acceptor;
  asio::steady_timer pause;
  asio::steady_timer trim;
  asio::steady_timer drained;
  int mostOpen = 0;  // the most connections open since memory was last given back
  std::shared_ptr<HttpShared> shared;
};

void HttpServer::Impl::Accept() {
  acceptor.async_accept(asio::make_strand(io), [this](const error_code& error, tcp::socket socket) {
    if (error == asio::error::operation_aborted || !acceptor.is_open()) return;
    if (error) {
      // Out of descriptors (or another passing fault): wait a little rather than spin.
      pause.expires_after(kAcceptPause);
      pause.async_wait([this](const error_code& waited) {
        if (!waited) Accept();
      });
      return;
    }
    Admit(std::move(socket));
    Accept();
  });
}

void HttpServer::Impl::Trim() {
  // Once a flood of connections has gone, the memory it took goes back to the system, which
  // the allocator would otherwise keep for later.
  const int open = shared->Counts.Open();
  mostOpen = std::max(mostOpen, open);
  if (mostOpen - open >= kTrimAfter) {
    malloc_trim(0);
    mostOpen = open;
  }
  trim.expires_after(kTrimEvery);
  trim.async_wait([this](const error_code& error) {
    if (!error) Trim();
  });
}

void HttpServer::Impl::WaitForDrained() {
  if (shared->InHand == 0) return io.stop();
  drained.expires_after(kDrainCheck);
  drained.async_wait([this](const error_code& error) {
    if (!error) WaitForDrained();
  });
}

void HttpServer::Impl::Admit(tcp::socket socket) {
  std::string peer = PeerOf(socket);
  if (peer.empty()) return;
  const bool trusted = shared->Settings.Proxies.Trusts(peer);
  switch (shared->Counts.Admit(peer, trusted)) {
    case ConnectionCounts::Admission::ServerFull:
      return TurnAway(socket, 503, "the server has as many connections as it takes; try again later");
    case ConnectionCounts::Admission::AddressFull:
      return TurnAway(socket, 429, "too many connections from one address");
    case ConnectionCounts::Admission::Admitted:
      break;
  }
  ServeConnection(std::move(socket), shared, std::move(peer), trusted);
}

HttpServer::HttpServer(HttpSettings settings, std::vector<Route> routes)
    : impl_(std::make_unique<Impl>(std::move(settings), std::move(routes))) {}

HttpServer::~HttpServer() = default;

std::optional<int> HttpServer::Bind(const std::string& host, int port) {
  // A host name (such as localhost) is resolved to its first address.
  error_code error;
  tcp::resolver resolver(impl_->io);
  const auto found = resolver.resolve(host, std::to_string(port), tcp::resolver::passive, error);
  if (error || found.empty()) return std::nullopt;
  const tcp::endpoint endpoint = found.begin()->endpoint();
  tcp::acceptor& acceptor = impl_->acceptor;
  acceptor.open(endpoint.protocol(), error);
  // The port is taken alone (no SO_REUSEPORT, which would let another program of the same user
  // share it); SO_REUSEADDR lets a restart take it again at once.
  if (!error) acceptor.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) {
    acceptor.close(error);
    return std::nullopt;
  }
  return acceptor.local_endpoint().port();
}

int HttpServer::Serve() {
  impl_->Accept();
  impl_->Trim();
  std::vector<std::thread> others;
  for (int i = 1; i < impl_->shared->Settings.IoThreads; ++i) others.emplace_back([this] { impl_->io.run(); });
  impl_->io.run();
  for (std::thread& thread : others) thread.join();
  return impl_->shared->InHand;
}

void HttpServer::Drain() {
  asio::post(impl_->acceptor.get_executor(), [this] {
    error_code ignored;
    impl_->acceptor.close(ignored);
    impl_->pause.cancel();
    impl_->shared->Draining = true;
    impl_->WaitForDrained();
  });
}

void HttpServer::Stop() {
  asio::post(impl_->acceptor.get_executor(), [this] {
    error_code ignored;
    impl_->acceptor.close(ignored);
    impl_->trim.cancel();
    impl_->io.stop();
  });
}
