// A connection's answer from the web folder: the file's head with its validators, the whole
// file or the range asked for, and its body sent by sendfile from the page cache, under the
// answer's deadline (see http_connection_steps.h).
#include <sys/sendfile.h>

#include <boost/asio/error.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "server/byte_ranges.h"
#include "server/http_connection_steps.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = HttpConnection::Clock;

constexpr auto kAnswerTime = std::chrono::seconds(30);  // the longest an answer may take to send
constexpr std::size_t kFileStep = 1 << 20;              // the most one sendfile call sends

// A header's value as a string view.
std::string_view ViewOf(beast::string_view value) { return {value.data(), value.size()}; }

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

// The part of a file of size bytes that a request asks for: its Range, honoured without
// If-Range or with one naming the file's own ETag.
ByteRange AskedRange(const http::request<http::string_body>& request, std::string_view etag,
                     std::uint64_t size) {
  const bool ranged = request.count(http::field::if_range) == 0 ||
                      (!etag.empty() && ViewOf(request[http::field::if_range]) == etag);
  return ReadByteRange(ranged ? ViewOf(request[http::field::range]) : "", size);
}

// The head of a file's answer as a 200, with the headers every answer from the folder has.
http::response<http::empty_body> FileHead(const WebFileHeaders& headers) {
  http::response<http::empty_body> head(http::status::ok, 11);
  head.set("X-Content-Type-Options", "nosniff");
  // The mark tells the page that this server keeps the hall of fame (web/hall_of_fame.js
  // reads it from a HEAD of the page), so the page never asks a static host for the API.
  head.set("X-Pathloom-Hall-Of-Fame", "1");
  head.set(http::field::accept_ranges, "bytes");
  head.set(http::field::content_type, headers.ContentType);
  head.set(http::field::cache_control, headers.CacheControl);
  if (headers.Listed) head.set(http::field::vary, "Accept-Encoding");
  if (!headers.ContentEncoding.empty()) head.set(http::field::content_encoding, headers.ContentEncoding);
  if (!headers.ETag.empty()) head.set(http::field::etag, headers.ETag);
  return head;
}

}  // namespace

void HttpConnection::ServeFile(const std::string& path) {
  route_ = "files";
  auto opened = shared_->Web->Open(path, ViewOf(parser_->get()[http::field::accept_encoding]));
  if (const auto* refusal = std::get_if<WebRefusal>(&opened)) return Refuse(refusal->Status, refusal->Message);
  file_.emplace(std::move(std::get<WebFile>(opened)));
  fileHead_.emplace(FileHead(file_->Headers()));
  const std::uint64_t length = ChooseFileAnswer(file_->Headers());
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

std::uint64_t HttpConnection::ChooseFileAnswer(const WebFileHeaders& headers) {
  const auto& request = parser_->get();
  const std::uint64_t size = file_->Size();
  const ByteRange range = AskedRange(request, headers.ETag, size);
  fileAt_ = 0;
  if (EntityTagKnown(ViewOf(request[http::field::if_none_match]), headers.ETag)) {
    fileHead_->result(http::status::not_modified);
    return 0;
  }
  if (range.Answer == ByteRange::Kind::Unsatisfiable) {
    fileHead_->result(http::status::range_not_satisfiable);
    fileHead_->set(http::field::content_range, "bytes */" + std::to_string(size));
    keep_ = false;
    return 0;
  }
  if (range.Answer == ByteRange::Kind::Part) {
    fileHead_->result(http::status::partial_content);
    fileHead_->set(http::field::content_range, "bytes " + std::to_string(range.First) + "-" +
                                                   std::to_string(range.Last) + "/" + std::to_string(size));
    fileAt_ = static_cast<off_t>(range.First);
    return range.Last - range.First + 1;
  }
  return size;
}

void HttpConnection::SendFileBody() {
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
