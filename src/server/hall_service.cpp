// The hall of fame over HTTP (see hall_service.h).
#include "server/hall_service.h"

#include <sys/socket.h>

#include "server/hall_answers.h"
#include "server/hall_page.h"
#include "server/limited_server.h"

namespace {

constexpr std::size_t kMostSessionBytes = 256 * 1024;
constexpr std::size_t kMostHeaderBytes = 16 * 1024;

// Sends an answer as it is.
void Send(httplib::Response& res, const HallAnswer& answer) {
  res.status = answer.Status;
  for (const auto& [name, value] : answer.Headers) res.set_header(name, value);
  res.set_content(answer.Body, answer.ContentType);
}

void Refuse(httplib::Response& res, int status, const std::string& message) {
  Send(res, Refusal(status, message));
}

std::optional<std::string> Parameter(const httplib::Request& req, const char* name) {
  if (!req.has_param(name)) return std::nullopt;
  return req.get_param_value(name);
}

// The usual reason of an error status the handlers did not word themselves.
std::string ReasonOf(int status) {
  switch (status) {
    case 400: return "the request cannot be read";
    case 404: return "no such page";
    case 405: return "that method is not served here";
    case 408: return "the request did not arrive in time";
    case 413: return "the request is larger than 256 KB";
    case 414: return "the address is too long";
    default: return "the request failed";
  }
}

}  // namespace

struct HallService::Impl {
  Impl(HallOfFame& storeToUse, const Replayer& replayerToUse, HallSettings settingsToUse)
      : store(storeToUse),
        replayer(replayerToUse),
        settings(std::move(settingsToUse)),
        server(settings.RequestSeconds),
        answers(store, replayer, settings) {}

  void Route();
  void Sessions(const httplib::Request& req, httplib::Response& res,
                const httplib::ContentReader& reader);

  HallOfFame& store;
  const Replayer& replayer;
  HallSettings settings;
  LimitedServer server;
  HallAnswers answers;
};

void HallService::Impl::Route() {
  server.new_task_queue = [this] { return new httplib::ThreadPool(static_cast<std::size_t>(settings.Threads)); };
  server.set_payload_max_length(kMostSessionBytes);
  // cpp-httplib would share the port with any other program of the same user that binds it
  // (SO_REUSEPORT), each taking part of the requests; the hall of fame takes its port alone, and
  // only a restart may take it again at once.
  server.set_socket_options([](socket_t sock) {
    const int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // An answer goes out as its headers, then its body: with Nagle's delay the body would wait for
  // the client to acknowledge the headers, which a client delays by up to 40 ms.
  server.set_tcp_nodelay(true);
  server.set_default_headers({{"X-Content-Type-Options", "nosniff"}});
  server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    std::size_t bytes = 0;
    for (const auto& [name, value] : req.headers) bytes += name.size() + value.size() + 4;
    if (bytes <= kMostHeaderBytes) return httplib::Server::HandlerResponse::Unhandled;
    Refuse(res, 431, "the request's headers are larger than 16 KB");
    return httplib::Server::HandlerResponse::Handled;
  });
  server.set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request&, httplib::Response& res) {
        LimitedServer::CloseAfterThisRequest();
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        Refuse(res, res.status, ReasonOf(res.status));
        return httplib::Server::HandlerResponse::Handled;
      }));
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    Refuse(res, 500, "the server failed");
  });
  server.Get("/api/deal", [this](const httplib::Request&, httplib::Response& res) {
    Send(res, answers.Deal());
  });
  server.Post("/api/sessions", [this](const httplib::Request& req, httplib::Response& res,
                                      const httplib::ContentReader& reader) {
    Sessions(req, res, reader);
  });
  server.Get("/api/top", [this](const httplib::Request& req, httplib::Response& res) {
    Send(res, answers.Top(Parameter(req, "deal"), Parameter(req, "n"), false));
  });
  server.Get("/hall-of-fame", [this](const httplib::Request& req, httplib::Response& res) {
    Send(res, answers.Top(Parameter(req, "deal"), Parameter(req, "n"), true));
  });
  server.Get("/api/sessions/([^/]*)", [this](const httplib::Request& req, httplib::Response& res) {
    Send(res, answers.Recording(req.matches[1]));
  });
  if (!settings.Web) {
    // A player who follows the address the server printed finds the tables.
    server.Get("/", [](const httplib::Request&, httplib::Response& res) {
      Send(res, {200, "text/html; charset=utf-8",
                 {{"Content-Security-Policy", "default-src 'none'"}}, HomePage()});
    });
  }
  if (settings.Web) {
    server.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
    server.set_file_extension_and_mimetype_mapping("data", "application/octet-stream");
    server.set_file_extension_and_mimetype_mapping("mjs", "text/javascript");
    // The mark tells the page that this server keeps the hall of fame (web/hall_of_fame.js
    // reads it from a HEAD of the page), so the page never asks a static host for the API.
    server.set_mount_point("/", *settings.Web, {{"X-Pathloom-Hall-Of-Fame", "1"}});
  }
}

void HallService::Impl::Sessions(const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& reader) {
  if (const auto refused = answers.Admit(req.remote_addr)) {
    Send(res, *refused);
    return;
  }
  std::string body;
  bool tooLarge = false;
  const bool read = reader([&](const char* data, std::size_t length) {
    tooLarge = body.size() + length > kMostSessionBytes;
    if (!tooLarge) body.append(data, length);
    return !tooLarge;
  });
  if (tooLarge || res.status == 413) {
    Refuse(res, 413, "the session is larger than 256 KB");
  } else if (LimitedServer::RequestTimedOut()) {
    Refuse(res, 408, "the session did not arrive within " +
                         std::to_string(static_cast<int>(settings.RequestSeconds)) + " seconds");
  } else if (!read) {
    Refuse(res, 400, "the session did not arrive whole");
  } else {
    Send(res, answers.VerifySession(req.remote_addr, body));
  }
}

HallService::HallService(HallOfFame& store, const Replayer& replayer, HallSettings settings)
    : impl_(std::make_unique<Impl>(store, replayer, std::move(settings))) {
  impl_->Route();
}

HallService::~HallService() = default;

std::optional<int> HallService::Bind(const std::string& host, int port) {
  if (port == 0) {
    const int bound = impl_->server.bind_to_any_port(host);
    if (bound <= 0) return std::nullopt;
    return bound;
  }
  if (!impl_->server.bind_to_port(host, port)) return std::nullopt;
  return port;
}

void HallService::Serve() { impl_->server.listen_after_bind(); }

void HallService::Stop() { impl_->server.stop(); }
