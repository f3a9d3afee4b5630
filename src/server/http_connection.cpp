// One client connection of the HTTP layer (see http_connection.h).
#include "server/http_connection.h"

#include <sys/sendfile.h>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <nlohmann/json.hpp>

#include "server/byte_ranges.h"
#include "server/slab_pool.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr auto kIdleTime = std::chrono::seconds(5);    // a kept connection waits this for a request
constexpr auto kWriteTime = std::chrono::seconds(5);   // the longest a client may leave an answer unread
constexpr auto kAnswerTime = std::chrono::seconds(30); // the longest an answer may take to send
constexpr auto kDrainTime = std::chrono::seconds(2);   // what is still sent is read this long at the end
constexpr int kRequestsPerConnection = 100;
constexpr std::size_t kMostHeaderBytes = 16 * 1024;
constexpr std::size_t kMostLineBytes = 8 * 1024;
constexpr std::size_t kMostBodyBytes = 256 * 1024;
constexpr std::size_t kMostBufferedBytes = 32 * 1024;  // of a request not yet parsed
constexpr std::size_t kMostDrainedBytes = 1 << 20;
constexpr std::size_t kDrainStep = 4096;               // read at once by a closing connection
constexpr std::size_t kFileStep = 1 << 20;             // the most one sendfile call sends
constexpr std::size_t kMostQuickWaiting = 1024;        // table queries waiting for a worker, in all
constexpr std::size_t kMostReplaysWaiting = 1024;      // sessions waiting for a worker, in all


// The usual reason of an error status the layer gives itself.
std::string ReasonOf(int status) {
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

// Whether an If-None-Match header names the file's strong ETag (or is "*"): the client holds
// these bytes already. A weak tag (W/"...") names the same bytes too, as RFC 9110 compares it.
bool EntityTagKnown(std::string_view header, std::string_view etag) {
  if (etag.empty() || header.empty()) return false;
  std::size_t start = 0;
  while (start <= header.size()) {
    const std::size_t end = std::min(header.find(',', start), header.size());
    std::string_view tag = header.substr(start, end - start);
    start = end + 1;
    while (!tag.empty() && (tag.front() == ' ' || tag.front() == '\t')) tag.remove_prefix(1);
    while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t')) tag.remove_suffix(1);
    if (tag.starts_with("W/")) tag.remove_prefix(2);
    if (tag == "*" || tag == etag) return true;
  }
  return false;
}

// Whether a route's path (exact, or a prefix ending in '*') takes a request's path.
bool Matches(std::string_view route, std::string_view path) {
  if (route.ends_with('*')) return path.starts_with(route.substr(0, route.size() - 1));
  return route == path;
}

// Every X-Forwarded-For header of a request, joined with commas in their order.
std::string ForwardedFor(const http::request<http::string_body>& request) {
  std::string joined;
  for (auto [at, end] = request.equal_range("X-Forwarded-For"); at != end; ++at) {
    if (!joined.empty()) joined += ',';
    joined += std::string(at->value());
  }
  return joined;
}

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, std::shared_ptr<HttpShared> shared, std::string peer, bool trusted)
      : socket_(std::move(socket)), timer_(socket_.get_executor()), shared_(std::move(shared)),
        peer_(std::move(peer)), trusted_(trusted), buffer_(kMostBufferedBytes) {}
  ~Connection() { shared_->Counts.Release(peer_, trusted_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void Start() {
    beast::error_code ignored;
    socket_.set_option(tcp::no_delay(true), ignored);  // an answer's body never waits for an ack of its head
    socket_.native_non_blocking(true, ignored);
    WaitForRequest();
  }

 private:
  void Arm(Clock::duration time);
  void Disarm();
  void WaitForRequest();
  void ReadRequest();
  void OnHeader(const beast::error_code& error);
  void ReadBody();
  void OnRead(const beast::error_code& error);
  void Dispatch();
  void RunRoute(const Route& route, HttpRequest request);
  void ServeFile(const std::string& path);
  void SendReply(HttpReply reply);
  void SendFileBody();
  void Refuse(int status, const std::string& message);
  void Answered(const beast::error_code& error);
  void Finish();
  void Drain();
  void Close();

  tcp::socket socket_;
  asio::steady_timer timer_;
  std::shared_ptr<HttpShared> shared_;
  std::string peer_;
  bool trusted_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<http::response<http::string_body>> answer_;
  std::optional<http::response<http::empty_body>> fileHead_;
  std::optional<WebFile> file_;
  off_t fileAt_ = 0;
  std::uint64_t fileLeft_ = 0;
  Clock::time_point started_;
  Clock::time_point answerDeadline_;
  std::string route_;
  std::string method_;
  std::string path_;
  std::string client_;
  std::uint64_t bytes_ = 0;
  bool inHand_ = false;  // counted in the requests in hand
  int status_ = 0;
  int served_ = 0;
  unsigned armed_ = 0;  // counts the timer's settings, so that an old expiry is ignored
  bool timedOut_ = false;
  bool keep_ = false;
  bool head_ = false;
  std::size_t drained_ = 0;
};

void Connection::Arm(Clock::duration time) {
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

void Connection::Disarm() {
  ++armed_;
  timer_.cancel();
}

void Connection::WaitForRequest() {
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

void Connection::ReadRequest() {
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

void Connection::OnHeader(const beast::error_code& error) {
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

void Connection::ReadBody() {
  http::async_read(socket_, buffer_, *parser_, [self = shared_from_this()](const beast::error_code& error, std::size_t) {
    self->OnRead(error);
  });
}

void Connection::OnRead(const beast::error_code& error) {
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

void Connection::Dispatch() {
  auto& request = parser_->get();
  ++served_;
  ++shared_->InHand;
  inHand_ = true;
  keep_ = request.keep_alive() && served_ < kRequestsPerConnection && !shared_->Draining;
  head_ = request.method() == http::verb::head;
  const std::string target(request.target());
  const std::size_t question = target.find('?');
  HttpRequest asked{std::string(request.method_string()), target.substr(0, question),
                    question == std::string::npos ? "" : target.substr(question + 1),
                    std::move(request.body()),
                    trusted_ ? shared_->Settings.Proxies.ClientOf(peer_, ForwardedFor(request)) : peer_,
                    shared_->Draining};
  method_ = asked.Method;
  path_ = asked.Path;
  client_ = asked.Client;
  const bool reading = request.method() == http::verb::get || head_;
  for (const Route& route : shared_->Routes) {
    if (!Matches(route.Path, asked.Path)) continue;
    if (asked.Method == route.Method || (route.Method == "GET" && head_)) return RunRoute(route, std::move(asked));
    route_ = route.Path;
    return Refuse(404, ReasonOf(404));
  }
  if (shared_->Web && reading) return ServeFile(asked.Path);
  Refuse(404, ReasonOf(404));
}

void Connection::RunRoute(const Route& route, HttpRequest request) {
  route_ = route.Path;
  const auto run = [&route](const HttpRequest& asked) {
    HttpReply reply;
    try {
      route.Handle(asked, reply);
    } catch (const std::exception&) {
      reply = HttpReply{500, "application/json", {}, nlohmann::json{{"error", ReasonOf(500)}}.dump()};
    }
    return reply;
  };
  if (route.Work == RouteWork::Inline) return SendReply(run(request));
  FairWorkers& workers = route.Work == RouteWork::Quick ? *shared_->Quick : *shared_->Replays;
  const std::string client = request.Client;
  const bool queued = workers.Submit(client, [self = shared_from_this(), run, asked = std::move(request)] {
    asio::post(self->socket_.get_executor(), [self, reply = run(asked)]() mutable { self->SendReply(std::move(reply)); });
  });
  if (!queued) Refuse(503, ReasonOf(503));
}

void Connection::Refuse(int status, const std::string& message) {
  SendReply(HttpReply{status, "application/json", {{"Cache-Control", "no-store"}},
                      nlohmann::json{{"error", message}}.dump()});
}

void Connection::SendReply(HttpReply reply) {
  status_ = reply.Status;
  bytes_ = head_ ? 0 : reply.Body.size();
  // After an error the rest of what the client sent cannot be trusted to be a request.
  if (status_ >= 400) keep_ = false;
  answer_.emplace(static_cast<http::status>(reply.Status), 11);
  answer_->set("X-Content-Type-Options", "nosniff");
  if (!reply.ContentType.empty()) answer_->set(http::field::content_type, reply.ContentType);
  for (const auto& [name, value] : reply.Headers) answer_->set(name, value);
  answer_->keep_alive(keep_);
  answer_->body() = std::move(reply.Body);
  answer_->prepare_payload();
  if (head_) answer_->body().clear();  // the length stays that of the body not sent
  Arm(kWriteTime);
  http::async_write(socket_, *answer_, [self = shared_from_this()](const beast::error_code& error, std::size_t) {
    self->Answered(error);
  });
}

void Connection::ServeFile(const std::string& path) {
  route_ = "files";
  const auto& request = parser_->get();
  const auto accepted = request[http::field::accept_encoding];
  auto opened = shared_->Web->Open(path, std::string_view(accepted.data(), accepted.size()));
  if (const auto* refusal = std::get_if<WebRefusal>(&opened)) return Refuse(refusal->Status, refusal->Message);
  file_.emplace(std::move(std::get<WebFile>(opened)));
  const WebFileHeaders& headers = file_->Headers();
  fileHead_.emplace(http::status::ok, 11);
  fileHead_->set("X-Content-Type-Options", "nosniff");
  // The mark tells the page that this server keeps the hall of fame (web/hall_of_fame.js
  // reads it from a HEAD of the page), so the page never asks a static host for the API.
  fileHead_->set("X-Pathloom-Hall-Of-Fame", "1");
  fileHead_->set(http::field::accept_ranges, "bytes");
  fileHead_->set(http::field::content_type, headers.ContentType);
  fileHead_->set(http::field::cache_control, headers.CacheControl);
  if (headers.Listed) fileHead_->set(http::field::vary, "Accept-Encoding");
  if (!headers.ContentEncoding.empty()) fileHead_->set(http::field::content_encoding, headers.ContentEncoding);
  if (!headers.ETag.empty()) fileHead_->set(http::field::etag, headers.ETag);
  const auto known = request[http::field::if_none_match];
  const auto asked = request[http::field::range];
  const auto since = request[http::field::if_range];
  // A range is honoured without If-Range, or with one naming the file's own ETag.
  const bool ranged = request.count(http::field::if_range) == 0 ||
                      (!headers.ETag.empty() && std::string_view(since.data(), since.size()) == headers.ETag);
  const ByteRange range = ReadByteRange(ranged ? std::string_view(asked.data(), asked.size()) : "", file_->Size());
  const std::uint64_t size = file_->Size();
  std::uint64_t length = size;
  fileAt_ = 0;
  if (EntityTagKnown(std::string_view(known.data(), known.size()), headers.ETag)) {
    fileHead_->result(http::status::not_modified);
    length = 0;
  } else if (range.Answer == ByteRange::Kind::Unsatisfiable) {
    fileHead_->result(http::status::range_not_satisfiable);
    fileHead_->set(http::field::content_range, "bytes */" + std::to_string(size));
    length = 0;
    keep_ = false;
  } else if (range.Answer == ByteRange::Kind::Part) {
    fileHead_->result(http::status::partial_content);
    fileHead_->set(http::field::content_range, "bytes " + std::to_string(range.First) + "-" +
                                                   std::to_string(range.Last) + "/" + std::to_string(size));
    length = range.Last - range.First + 1;
    fileAt_ = static_cast<off_t>(range.First);
  }
  status_ = fileHead_->result_int();
  // A 304 has no body and no length of its own: its head is the whole answer.
  if (status_ != 304) fileHead_->content_length(length);
  fileHead_->keep_alive(keep_);
  fileLeft_ = head_ ? 0 : length;
  bytes_ = fileLeft_;
  answerDeadline_ = Clock::now() + kAnswerTime;
  Arm(kWriteTime);
  http::async_write(socket_, *fileHead_, [self = shared_from_this()](const beast::error_code& error, std::size_t) {
    self->Disarm();
    if (error || self->timedOut_) return self->Answered(error ? error : asio::error::timed_out);
    self->SendFileBody();
  });
}

void Connection::SendFileBody() {
  // The file goes from the page cache to the socket (sendfile), never through the server's memory.
  while (fileLeft_ > 0) {
    const auto left = answerDeadline_ - Clock::now();
    if (left <= Clock::duration::zero()) return Answered(asio::error::timed_out);
    const ssize_t sent = ::sendfile(socket_.native_handle(), file_->Descriptor(), &fileAt_,
                                    static_cast<std::size_t>(std::min<std::uint64_t>(fileLeft_, kFileStep)));
    if (sent > 0) {
      fileLeft_ -= static_cast<std::uint64_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return Answered(asio::error::broken_pipe);
    Arm(std::min<Clock::duration>(kWriteTime, left));
    socket_.async_wait(tcp::socket::wait_write, [self = shared_from_this()](const beast::error_code& error) {
      const bool late = self->timedOut_;
      self->Disarm();
      if (error || late) return self->Answered(error ? error : asio::error::timed_out);
      self->SendFileBody();
    });
    return;
  }
  Answered({});
}

void Connection::Answered(const beast::error_code& error) {
  const bool late = timedOut_;
  Disarm();
  if (shared_->Settings.Done) {
    shared_->Settings.Done({route_, method_, path_, client_, status_,
                            std::chrono::duration<double>(Clock::now() - started_).count(),
                            bytes_ - fileLeft_});
  }
  if (inHand_) --shared_->InHand;
  inHand_ = false;
  answer_.reset();
  fileHead_.reset();
  file_.reset();
  if (error || late) return Close();
  if (keep_) return WaitForRequest();
  Finish();
}

void Connection::Finish() {
  // A clean close: the answers sent are followed by the end of the stream, and what the client
  // still sends is read and dropped for a while, so that no reset destroys answers not yet read.
  beast::error_code ignored;
  socket_.shutdown(tcp::socket::shutdown_send, ignored);
  buffer_.consume(buffer_.size());
  drained_ = 0;
  Arm(kDrainTime);
  Drain();
}

void Connection::Drain() {
  // What arrives goes into the connection's own buffer, never committed: read and dropped.
  socket_.async_read_some(buffer_.prepare(kDrainStep), [self = shared_from_this()](const beast::error_code& error,
                                                                                   std::size_t got) {
    self->drained_ += got;
    if (error || self->timedOut_ || self->drained_ > kMostDrainedBytes) return self->Close();
    self->Drain();
  });
}

void Connection::Close() {
  Disarm();
  beast::error_code ignored;
  socket_.shutdown(tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
}

}  // namespace

HttpShared::HttpShared(HttpSettings settingsToUse, std::vector<Route> routesToUse)
    : Settings(std::move(settingsToUse)),
      Routes(std::move(routesToUse)),
      Counts(Settings.MaxConnections, Settings.ConnectionsPerAddress),
      // A connection has one request in hand at most, so an address waits with as many as it
      // has connections; the replays' own waiting room (ReplaySlots) says when they are busy.
      Quick(std::make_unique<FairWorkers>(Settings.QuickThreads, kMostQuickWaiting,
                                          static_cast<std::size_t>(Settings.ConnectionsPerAddress))),
      Replays(std::make_unique<FairWorkers>(Settings.ReplayThreads, kMostReplaysWaiting,
                                            static_cast<std::size_t>(Settings.ConnectionsPerAddress))) {
  if (Settings.Web) Web.emplace(*Settings.Web);
}

void ServeConnection(tcp::socket socket, std::shared_ptr<HttpShared> shared, std::string peer, bool trusted) {
  std::allocate_shared<Connection>(SlabAllocator<Connection>(), std::move(socket), std::move(shared),
                                   std::move(peer), trusted)->Start();
}
