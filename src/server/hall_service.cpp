// The hall of fame over HTTP (see hall_service.h).
#include "server/hall_service.h"

#include <chrono>
#include <ctime>
#include <iostream>

#include <nlohmann/json.hpp>

#include "server/digest.h"
#include "server/hall_page.h"
#include "server/http_server.h"
#include "server/rate_limit.h"
#include "server/request_log.h"
#include "server/server_metrics.h"
#include "server/submitted_session.h"
#include "server/top_query.h"
#include "server/url_text.h"

namespace {

using nlohmann::json;

constexpr double kReplayPatience = 10;  // seconds a session waits for a replay slot

json EntriesJson(const std::vector<PlacedEntry>& entries) {
  json list = json::array();
  for (const PlacedEntry& entry : entries) {
    list.push_back({{"place", entry.Place}, {"score", entry.Score}, {"name", entry.Name}});
  }
  return list;
}

void Answer(HttpReply& res, int status, const json& body) {
  res.Status = status;
  res.Headers.emplace_back("Cache-Control", "no-store");
  res.ContentType = "application/json";
  res.Body = body.dump();
}

void Refuse(HttpReply& res, int status, const std::string& message) {
  Answer(res, status, json{{"error", message}});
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
  Impl(HallOfFame& storeToUse, const Replayer& replayerToUse, HallSettings settingsToUse)
      : store(storeToUse),
        replayer(replayerToUse),
        settings(std::move(settingsToUse)),
        rate(settings.RateLimitPerMinute),
        slots(settings.ReplaysAtOnce, settings.ReplaysWaiting),
        metricsReaders(MetricsReaders(settings)),
        server(Layer(), Routes()) {}

  std::vector<Route> Routes();
  HttpSettings Layer();
  void Deal(HttpReply& res);
  void Health(const HttpRequest& req, HttpReply& res);
  void Metrics(const HttpRequest& req, HttpReply& res);
  void Sessions(const HttpRequest& req, HttpReply& res);
  void Verify(const std::string& body, HttpReply& res);
  void Top(const HttpRequest& req, HttpReply& res, bool page);

  HallOfFame& store;
  const Replayer& replayer;
  HallSettings settings;
  RateLimit rate;
  ReplaySlots slots;
  ServerMetrics metrics;
  TrustedProxies metricsReaders;
  HttpServer server;
};

HttpSettings HallService::Impl::Layer() {
  HttpSettings layer = LayerSettings(settings);
  layer.Done = [this](const RequestDone& done) {
    metrics.CountRequest(done.Route, done.Status);
    WriteLogLine(RequestLogLine(std::time(nullptr), done, settings.LogAddresses));
  };
  return layer;
}

// The deal is computed on the I/O thread; the tables are read on the quick workers, the
// sessions replayed on their own: a table never waits behind a replay.
std::vector<Route> HallService::Impl::Routes() {
  return {
      {"GET", "/api/deal", RouteWork::Inline, [this](const HttpRequest&, HttpReply& res) { Deal(res); }},
      {"POST", "/api/sessions", RouteWork::Replay,
       [this](const HttpRequest& req, HttpReply& res) { Sessions(req, res); }},
      {"GET", "/api/top", RouteWork::Quick, [this](const HttpRequest& req, HttpReply& res) { Top(req, res, false); }},
      {"GET", "/hall-of-fame", RouteWork::Quick,
       [this](const HttpRequest& req, HttpReply& res) { Top(req, res, true); }},
      {"GET", "/healthz", RouteWork::Quick, [this](const HttpRequest& req, HttpReply& res) { Health(req, res); }},
      {"GET", "/metrics", RouteWork::Inline, [this](const HttpRequest& req, HttpReply& res) { Metrics(req, res); }},
  };
}

void HallService::Impl::Health(const HttpRequest& req, HttpReply& res) {
  // A balancer takes a stopping server out of its turns before its listener closes for good.
  if (req.Draining) return Answer(res, 503, json{{"status", "stopping"}, {"reason", "the server is stopping"}});
  try {
    store.Check();
    Answer(res, 200, json{{"status", "ok"}});
  } catch (const StorageUnavailable& error) {
    metrics.CountDatabaseError();
    Answer(res, 503, json{{"status", "unavailable"}, {"reason", error.what()}});
  }
}

void HallService::Impl::Metrics(const HttpRequest& req, HttpReply& res) {
  if (!metricsReaders.Trusts(req.Client)) return Refuse(res, 403, "the metrics are not for this address");
  res.Headers.emplace_back("Cache-Control", "no-store");
  res.ContentType = "text/plain; version=0.0.4; charset=utf-8";
  res.Body = metrics.Text(slots.Waiting());
}

void HallService::Impl::Deal(HttpReply& res) {
  const ::Deal today = DealOn(settings.Calendar, std::time(nullptr));
  Answer(res, 200, json{{"deal", today.Date}, {"clock", static_cast<double>(today.ClockMicros) / 1e6}});
}

void HallService::Impl::Sessions(const HttpRequest& req, HttpReply& res) {
  if (!rate.Take(req.Client)) {
    Refuse(res, 429, "too many sessions from one address; send it again in a minute");
    return;
  }
  Verify(req.Body, res);
}

void HallService::Impl::Verify(const std::string& body, HttpReply& res) {
  const auto read = ReadSubmittedSession(body, settings.Version);
  if (const auto* refusal = std::get_if<SessionRefusal>(&read)) {
    Refuse(res, refusal->Status, refusal->Message);
    return;
  }
  const SubmittedSession& session = std::get<SubmittedSession>(read);
  const std::time_t now = std::time(nullptr);
  // A session played just before midnight still counts for the day it was dealt.
  std::optional<::Deal> deal;
  for (int daysBack : {0, 1}) {
    const ::Deal candidate = DealOn(settings.Calendar, now, daysBack);
    if (!deal && candidate.ClockMicros == session.ClockMicros) deal = candidate;
  }
  if (!deal) {
    Refuse(res, 422, "the session's clock is not the deal of today or yesterday");
    return;
  }
  StoredSession stored;
  stored.Hash = Sha256Hex(session.Script);
  stored.Deal = deal->Date;
  stored.Script = session.Script;
  try {
    if (const auto known = store.EntriesOf(stored.Hash)) {
      Answer(res, 200, json{{"entries", EntriesJson(*known)}});
      return;
    }
    ReplayOutcome outcome;
    {
      const ReplaySlots::Turn turn = slots.Wait(kReplayPatience);
      if (!turn.Granted()) {
        Refuse(res, 503, "the server is busy; send the session again later");
        return;
      }
      const auto started = std::chrono::steady_clock::now();
      outcome = replayer.Replay(session.Script);
      metrics.CountReplay(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    if (outcome.Ending == ReplayOutcome::Kind::OverLimits) {
      Refuse(res, 422, "the session's replay went over its limits: " + outcome.Message);
      return;
    }
    if (outcome.Ending == ReplayOutcome::Kind::Failed) {
      std::cerr << "pathloom-server: " << outcome.Message << '\n';
      Refuse(res, 500, "the replay failed");
      return;
    }
    metrics.CountVerified();
    if (outcome.Entries.empty()) {
      Answer(res, 200, json{{"entries", json::array()}});
      return;
    }
    for (WonEntry& entry : outcome.Entries) {
      stored.Wins.push_back({Sha256Hex(ScriptUpTo(session, entry.NamedAtMicros)), std::move(entry)});
    }
    const std::vector<PlacedEntry> placed = store.Store(stored);
    metrics.CountStored(placed.size());
    Answer(res, 200, json{{"entries", EntriesJson(placed)}});
  } catch (const StorageUnavailable& error) {
    metrics.CountDatabaseError();
    std::cerr << "pathloom-server: " << error.what() << '\n';
    Refuse(res, 503, "the hall of fame cannot be reached; send the session again later");
  }
}

void HallService::Impl::Top(const HttpRequest& req, HttpReply& res, bool page) {
  const std::string today = UtcDate(std::time(nullptr));
  const auto read = ReadTopQuery(QueryValue(req.Query, "deal"), QueryValue(req.Query, "n"), today);
  if (const auto* message = std::get_if<std::string>(&read)) {
    Refuse(res, 400, *message);
    return;
  }
  const TopQuery& query = std::get<TopQuery>(read);
  try {
    const std::vector<PlacedEntry> entries = store.Top(query.Deal, query.Count);
    const std::string deal = query.Deal.value_or("all");
    if (page) {
      res.Headers = {{"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'"},
                     {"Cache-Control", "no-store"}};
      res.ContentType = "text/html; charset=utf-8";
      res.Body = HallPage(deal, entries);
    } else {
      Answer(res, 200, json{{"deal", deal}, {"entries", EntriesJson(entries)}});
    }
  } catch (const StorageUnavailable& error) {
    metrics.CountDatabaseError();
    std::cerr << "pathloom-server: " << error.what() << '\n';
    Refuse(res, 503, "the hall of fame cannot be reached");
  }
}

HallService::HallService(HallOfFame& store, const Replayer& replayer, HallSettings settings)
    : impl_(std::make_unique<Impl>(store, replayer, std::move(settings))) {}

HallService::~HallService() = default;

std::optional<int> HallService::Bind(const std::string& host, int port) { return impl_->server.Bind(host, port); }

int HallService::Serve() { return impl_->server.Serve(); }

void HallService::Drain() { impl_->server.Drain(); }

void HallService::Stop() { impl_->server.Stop(); }
