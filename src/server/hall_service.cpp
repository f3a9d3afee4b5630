// The hall of fame over HTTP (see hall_service.h): the routes of the answers, served by the
// event-driven HTTP layer.
#include "server/hall_service.h"

#include <ctime>

#include "server/hall_answers.h"
#include "server/hall_page.h"
#include "server/http_server.h"
#include "server/request_log.h"
#include "server/server_metrics.h"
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

// The addresses that may read /metrics: those given, else the machine's own (loopback).
TrustedProxies MetricsReaders(const HallSettings& settings) {
  if (!settings.MetricsFrom.Empty()) return settings.MetricsFrom;
  TrustedProxies loopback;
  loopback.Add("127.0.0.0/8,::1");
  return loopback;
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
      : settings(std::move(settingsToUse)),
        metricsReaders(MetricsReaders(settings)),
        answers(store, replayer, settings, metrics),
        server(Layer(), Routes()) {}

  std::vector<Route> Routes();
  HttpSettings Layer();
  void Metrics(const HttpRequest& req, HttpReply& res);

  HallSettings settings;
  ServerMetrics metrics;
  TrustedProxies metricsReaders;
  HallAnswers answers;
  HttpServer server;
};

// The layer's settings, with each request answered counted and written in the log.
HttpSettings HallService::Impl::Layer() {
  HttpSettings layer = LayerSettings(settings);
  layer.Done = [this](const RequestDone& done) {
    metrics.CountRequest(done.Route, done.Status);
    WriteLogLine(RequestLogLine(std::time(nullptr), done, settings.LogAddresses));
  };
  return layer;
}

void HallService::Impl::Metrics(const HttpRequest& req, HttpReply& res) {
  if (!metricsReaders.Trusts(req.Client)) return Send(res, Refusal(403, "the metrics are not for this address"));
  res.Headers.emplace_back("Cache-Control", "no-store");
  res.ContentType = "text/plain; version=0.0.4; charset=utf-8";
  res.Body = metrics.Text(answers.ReplaysWaiting());
}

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
      {"GET", "/healthz", RouteWork::Quick,
       [this](const HttpRequest& req, HttpReply& res) { Send(res, answers.Health(req.Draining)); }},
      {"GET", "/metrics", RouteWork::Inline, [this](const HttpRequest& req, HttpReply& res) { Metrics(req, res); }},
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

// Defined here, where Impl is complete, because unique_ptr must see the whole type to delete it.
HallService::~HallService() = default;

std::optional<int> HallService::Bind(const std::string& host, int port) { return impl_->server.Bind(host, port); }

int HallService::Serve() { return impl_->server.Serve(); }

void HallService::Drain() { impl_->server.Drain(); }

void HallService::Stop() { impl_->server.Stop(); }
