// One client connection of the HTTP layer (see http_connection.h): its start, its timer, and
// the reading of each request under the layer's limits on size and time.
#include "server/http_connection.h"

#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>

#include "server/http_connection_steps.h"
#include "server/slab_pool.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr auto kIdleTime = std::chrono::seconds(5);  // a kept connection waits this for a request
constexpr std::size_t kMostHeaderBytes = 16 * 1024;
constexpr std::size_t kMostLineBytes = 8 * 1024;
constexpr std::size_t kMostBodyBytes = 256 * 1024;
constexpr std::size_t kMostBufferedBytes = 32 * 1024;  // of a request not yet parsed

// The error status of a request that could not be read whole, or 0 when the client went away
// (nothing is answered then).
int StatusOfReadError(const beast::error_code& error) {
  if (error == http::error::header_limit || error == http::error::buffer_overflow) return 431;
  if (error == http::error::body_limit) return 413;
  if (error == http::error::end_of_stream || error == http::error::partial_message) return 0;
  return error.category() == make_error_code(http::error::header_limit).category() ? 400 : 0;
}

// The error status of a request read whole whose framing or lines break the rules (RFC 9112:
// one Content-Length at most, never with Transfer-Encoding, which may only be chunked), or 0.
int StatusOfFraming(const http::request<http::string_body>& request) {
  if (request.target().size() > kMostLineBytes) return 414;
  int lengths = 0;
  int encodings = 0;
  for (const auto& field : request) {
    if (field.name_string().size() + field.value().size() + 2 > kMostLineBytes) return 431;
    if (field.name() == http::field::content_length) {
      ++lengths;
      if (field.value().find(',') != beast::string_view::npos) return 400;
    }
    if (field.name() == http::field::transfer_encoding) {
      ++encodings;
      if (!beast::iequals(field.value(), "chunked")) return 400;
    }
  }
  return lengths > 1 || encodings > 1 || (lengths > 0 && encodings > 0) ? 400 : 0;
}

}  // namespace

HttpConnection::HttpConnection(tcp::socket socket, std::shared_ptr<HttpShared> shared, std::string peer,
                               bool trusted)
    : socket_(std::move(socket)), timer_(socket_.get_executor()), shared_(std::move(shared)),
      peer_(std::move(peer)), trusted_(trusted), buffer_(kMostBufferedBytes) {}

HttpConnection::~HttpConnection() { shared_->Counts.Release(peer_, trusted_); }

void HttpConnection::Start() {
  beast::error_code ignored;
  socket_.set_option(tcp::no_delay(true), ignored);  // an answer's body never waits for an ack of its head
  socket_.native_non_blocking(true, ignored);
  WaitForRequest();
}

std::string HttpConnection::ReasonOf(int status) {
  switch (status) {
    case 400: return "the request cannot be read";
    case 404: return "no such page";
    case 413: return "the request is larger than 256 KB";
    case 414: return "the address is longer than 8 KB";
    case 431: return "the request's headers are larger than 16 KB, or a line of them than 8 KB";
    case 503: return "the server is busy; send the request again later";
    default: return "the server failed";
  }
}

void HttpConnection::Arm(Clock::duration time) {
  ++armed_;
  timedOut_ = false;
  timer_.expires_after(time);
  timer_.async_wait([self = shared_from_this(), armed = armed_](const beast::error_code& error) {
    if (error || armed != self->armed_) return;
    self->timedOut_ = true;
    beast::error_code ignored;
    self->socket_.cancel(ignored);
  });
}

void HttpConnection::Disarm() {
  ++armed_;
  timer_.cancel();
}

void HttpConnection::WaitForRequest() {
  if (buffer_.size() > 0) return ReadRequest();  // a pipelined request is here already
  // An idle connection holds no buffer: it waits for its next byte, at most a while.
  Arm(kIdleTime);
  socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](const beast::error_code& error) {
    const bool late = self->timedOut_;
    self->Disarm();
    if (error || late) return self->Close();
    self->ReadRequest();
  });
}

void HttpConnection::ReadRequest() {
  parser_.emplace();
  parser_->header_limit(kMostHeaderBytes);
  parser_->body_limit(kMostBodyBytes);
  started_ = Clock::now();
  route_.clear();
  method_.clear();
  path_.clear();
  client_ = peer_;
  head_ = false;
  // The whole request, headers and body, shares one deadline: a client sending a byte now
  // and then is cut off at it.
  Arm(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(shared_->Settings.RequestSeconds)));
  http::async_read_header(socket_, buffer_, *parser_,
                          [self = shared_from_this()](const beast::error_code& error, std::size_t) {
                            self->OnHeader(error);
                          });
}

void HttpConnection::OnHeader(const beast::error_code& error) {
  if (error || timedOut_ || parser_->is_done()) return OnRead(error);
  // A client that waits to be asked for its body (curl does for more than 1 KB) is asked.
  if (!beast::iequals(parser_->get()[http::field::expect], "100-continue")) return ReadBody();
  static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
  asio::async_write(socket_, asio::buffer(kContinue, sizeof kContinue - 1),
                    [self = shared_from_this()](const beast::error_code& written, std::size_t) {
                      if (written) return self->OnRead(written);
                      self->ReadBody();
                    });
}

void HttpConnection::ReadBody() {
  http::async_read(socket_, buffer_, *parser_, [self = shared_from_this()](const beast::error_code& error, std::size_t) {
    self->OnRead(error);
  });
}

void HttpConnection::OnRead(const beast::error_code& error) {
  const bool late = timedOut_;
  Disarm();
  if (late) {
    const int seconds = static_cast<int>(shared_->Settings.RequestSeconds);
    return Refuse(parser_->is_header_done() ? 408 : 400,
                  "the request did not arrive within " + std::to_string(seconds) + " seconds");
  }
  if (error) {
    const int status = StatusOfReadError(error);
    if (status == 0) return Close();
    return Refuse(status, ReasonOf(status));
  }
  if (const int status = StatusOfFraming(parser_->get())) return Refuse(status, ReasonOf(status));
  Dispatch();
}

void ServeConnection(tcp::socket socket, std::shared_ptr<HttpShared> shared, std::string peer, bool trusted) {
  std::allocate_shared<HttpConnection>(SlabAllocator<HttpConnection>(), std::move(socket), std::move(shared),
                                       std::move(peer), trusted)->Start();
}
