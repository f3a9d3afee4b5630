// One client connection's state and the steps it goes through, shared by the files that define
// them by topic: its start, timer and the reading of requests with their limits
// (http_connection.cpp), the hand-off to a route or its workers and the answer
// (http_connection_routes.cpp), a file of the web folder sent with its ranges
// (http_connection_files.cpp), and the end of an answer, the drain and the close
// (http_connection_closing.cpp). Only those files include it.
#pragma once

#include <sys/types.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "server/http_routes.h"
#include "server/http_shared.h"
#include "server/web_folder.h"

// One accepted connection, kept alive by the handlers it has waiting; each step hands on to
// the next, from reading a request to answering it and waiting for the next or closing.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  using Clock = std::chrono::steady_clock;  // the clock of every deadline of a connection

  // A connection on an accepted socket, counted in shared's counts from peer.
  HttpConnection(boost::asio::ip::tcp::socket socket, std::shared_ptr<HttpShared> shared, std::string peer,
                 bool trusted);
  // Gives the connection's place in the counts back.
  ~HttpConnection();
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;

  // Sets the socket up and waits for the first request.
  void Start();

 private:
  static constexpr auto kWriteTime = std::chrono::seconds(5);  // the longest a client may leave an answer unread

  // The usual reason of an error status the layer gives itself.
  static std::string ReasonOf(int status);

  // Sets the timer to cancel the socket's waits after time; an earlier setting is forgotten.
  void Arm(Clock::duration time);
  // Stops the timer, so that its expiry (even one already queued) does nothing.
  void Disarm();
  // Waits, holding no buffer, for the next request's first byte (or reads a pipelined one).
  void WaitForRequest();
  // Reads a request's headers under its limits and deadline.
  void ReadRequest();
  // After the headers: asks for the body when the client waits to be asked, then reads it.
  void OnHeader(const boost::beast::error_code& error);
  // Reads the body of the request whose headers are read.
  void ReadBody();
  // After the whole request: refuses one late, too large or badly framed, dispatches the rest.
  void OnRead(const boost::beast::error_code& error);
  // Hands a request read whole to its route, or to the web folder, or refuses it.
  void Dispatch();
  // Runs a route's handler where the route says (inline or on its workers) and sends its reply.
  void RunRoute(const Route& route, HttpRequest request);
  // Answers a GET or HEAD from the web folder: the whole file, a part of it, or no body.
  void ServeFile(const std::string& path);
  // Sets the file's answer (200, 206, 304 or 416) from the request's validators and range, and
  // where its body starts in the file; returns the body's length.
  std::uint64_t ChooseFileAnswer(const WebFileHeaders& headers);
  // Sends an answer held in memory, its body left out for a HEAD.
  void SendReply(HttpReply reply);
  // Sends what is left of the file's body, waiting whenever the socket is full.
  void SendFileBody();
  // Answers with an error status and a JSON message.
  void Refuse(int status, const std::string& message);
  // After an answer has gone or failed: tells of it, then waits for the next request or ends.
  void Answered(const boost::beast::error_code& error);
  // Ends the connection cleanly: the end of the stream sent, what still arrives drained.
  void Finish();
  // Reads and drops what the client still sends, for a while and up to a limit.
  void Drain();
  // Closes the socket at once.
  void Close();

  boost::asio::ip::tcp::socket socket_;  // the client's connection
  boost::asio::steady_timer timer_;     // the deadline of the step under way
  std::shared_ptr<HttpShared> shared_;  // what every connection of the server shares
  std::string peer_;                    // the peer's address, as counted
  bool trusted_;                        // the peer is a trusted proxy
  boost::beast::flat_buffer buffer_;    // what was read and not yet parsed
  // The request being read, the answer held in memory, and a file's head, file and place.
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  std::optional<boost::beast::http::response<boost::beast::http::string_body>> answer_;
  std::optional<boost::beast::http::response<boost::beast::http::empty_body>> fileHead_;
  std::optional<WebFile> file_;
  off_t fileAt_ = 0;                 // where the file's next byte to send is
  std::uint64_t fileLeft_ = 0;       // the file's bytes still to send
  Clock::time_point started_;        // when the request began to be read
  Clock::time_point answerDeadline_;  // when a file's answer must have gone
  // What the request log is told of the request: its route, method, path and client.
  std::string route_;
  std::string method_;
  std::string path_;
  std::string client_;
  std::uint64_t bytes_ = 0;  // of the answer's body, to be sent
  bool inHand_ = false;      // counted in the requests in hand
  int status_ = 0;           // of the answer
  int served_ = 0;           // requests read on this connection
  unsigned armed_ = 0;       // counts the timer's settings, so that an old expiry is ignored
  bool timedOut_ = false;    // the timer ran out during the step under way
  bool keep_ = false;        // the connection stays open after the answer
  bool head_ = false;        // the request is a HEAD: the answer has no body
  std::size_t drained_ = 0;  // bytes read and dropped while closing
};
