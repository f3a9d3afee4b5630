// The hall of fame over HTTP (see hall_service.h): the routes of the answers, served by the
// event-driven HTTP layer.
#include "server/hall_service.h"

#include "server/hall_answers.h"
#include "server/hall_page.h"
#include "server/http_server.h"
#include "server/url_text.h"

namespace {

constexpr std::string_view kRecordings = "/api/sessions/";

// An answer as the HTTP layer sends it.
void Send(HttpReply& res, HallAnswer answer) {
  res.Status = answer.Status;
  res.ContentType = std::move(answer.ContentType);
  res.Headers = std::move(answer.Headers);
  res.Body = std::move(answer.Body);
}

// The HTTP layer's settings from the service's.
HttpSettings LayerSettings(const HallSettings& settings) {
  HttpSettings layer;
  layer.RequestSeconds = settings.RequestSeconds;
  layer.Web = settings.Web;
  layer.ReplayThreads = settings.Threads;
  layer.MaxConnections = settings.MaxConnections;
  layer.ConnectionsPerAddress = settings.ConnectionsPerAddress;
  layer.Proxies = settings.Proxies;
  return layer;
}

}  // namespace

struct HallService::Impl {
  Impl(HallOfFame& store, const Replayer& replayer, HallSettings settingsToUse)
      : settings(std::move(settingsToUse)), answers(store, replayer, settings), server(LayerSettings(settings), Routes()) {}

  std::vector<Route> Routes();

  HallSettings settings;
  HallAnswers answers;
  HttpServer server;
};

// The deal is answered on the I/O thread; the tables and recordings are read on the quick
// workers, the sessions replayed on their own: a table never waits behind a replay.
std::vector<Route> HallService::Impl::Routes() {
  std::vector<Route> routes = {
      {"GET", "/api/deal", RouteWork::Inline, [this](const HttpRequest&, HttpReply& res) { Send(res, answers.Deal()); }},
      {"POST", "/api/sessions", RouteWork::Replay,
       [this](const HttpRequest& req, HttpReply& res) {
         if (auto refused = answers.Admit(req.Client)) return Send(res, std::move(*refused));
         Send(res, answers.VerifySession(req.Client, req.Body));
       }},
      {"GET", "/api/top", RouteWork::Quick,
       [this](const HttpRequest& req, HttpReply& res) {
         Send(res, answers.Top(QueryValue(req.Query, "deal"), QueryValue(req.Query, "n"), false));
       }},
      {"GET", "/hall-of-fame", RouteWork::Quick,
       [this](const HttpRequest& req, HttpReply& res) {
         Send(res, answers.Top(QueryValue(req.Query, "deal"), QueryValue(req.Query, "n"), true));
       }},
      {"GET", std::string(kRecordings) + "*", RouteWork::Quick,
       [this](const HttpRequest& req, HttpReply& res) {
         const std::string id = req.Path.substr(kRecordings.size());
         if (id.find('/') != std::string::npos) return Send(res, Refusal(404, "no such page"));
         Send(res, answers.Recording(id));
       }},
  };
  if (!settings.Web) {
    // A player who follows the address the server printed finds the tables.
    routes.push_back({"GET", "/", RouteWork::Inline, [](const HttpRequest&, HttpReply& res) {
                        Send(res, {200, "text/html; charset=utf-8", {{"Content-Security-Policy", "default-src 'none'"}},
                                   HomePage()});
                      }});
  }
  return routes;
}

HallService::HallService(HallOfFame& store, const Replayer& replayer, HallSettings settings)
    : impl_(std::make_unique<Impl>(store, replayer, std::move(settings))) {}

HallService::~HallService() = default;

std::optional<int> HallService::Bind(const std::string& host, int port) { return impl_->server.Bind(host, port); }

void HallService::Serve() { impl_->server.Serve(); }

void HallService::Stop() { impl_->server.Stop(); }
