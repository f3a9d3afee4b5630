// The end of a connection's answer (told to the request log, then the next request or the
// end), its clean close with the drain of what the client still sends, and the close at once
// (see http_connection_steps.h).
#include <boost/beast/core.hpp>

#include <chrono>

#include "server/http_connection_steps.h"

namespace {

namespace beast = boost::beast;
using tcp = boost::asio::ip::tcp;

constexpr auto kDrainTime = std::chrono::seconds(2);  // what is still sent is read this long at the end
constexpr std::size_t kMostDrainedBytes = 1 << 20;
constexpr std::size_t kDrainStep = 4096;  // read at once by a closing connection

}  // namespace

void HttpConnection::Answered(const beast::error_code& error) {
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

void HttpConnection::Finish() {
  // A clean close: the answers sent are followed by the end of the stream, and what the client
  // still sends is read and dropped for a while, so that no reset destroys answers not yet read.
  beast::error_code ignored;
  socket_.shutdown(tcp::socket::shutdown_send, ignored);
  buffer_.consume(buffer_.size());
  drained_ = 0;
  Arm(kDrainTime);
  Drain();
}

void HttpConnection::Drain() {
  // What arrives goes into the connection's own buffer, never committed: read and dropped.
  socket_.async_read_some(buffer_.prepare(kDrainStep), [self = shared_from_this()](const beast::error_code& error,
                                                                                   std::size_t got) {
    self->drained_ += got;
    if (error || self->timedOut_ || self->drained_ > kMostDrainedBytes) return self->Close();
    self->Drain();
  });
}

void HttpConnection::Close() {
  Disarm();
  beast::error_code ignored;
  socket_.shutdown(tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
}
