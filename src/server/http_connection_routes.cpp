// A connection's request handed to its route (inline, or to the quick or replay workers, whose
// reply comes back to the connection's own thread) or to the web folder, and an answer held in
// memory sent (see http_connection_steps.h).
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <exception>
#include <nlohmann/json.hpp>

#include "server/http_connection_steps.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

constexpr int kRequestsPerConnection = 100;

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

}  // namespace

void HttpConnection::Dispatch() {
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

void HttpConnection::RunRoute(const Route& route, HttpRequest request) {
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

void HttpConnection::Refuse(int status, const std::string& message) {
  SendReply(HttpReply{status, "application/json", {{"Cache-Control", "no-store"}},
                      nlohmann::json{{"error", message}}.dump()});
}

void HttpConnection::SendReply(HttpReply reply) {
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
