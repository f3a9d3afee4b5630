// The hall of fame over HTTP (see hall_service.h).
#include "server/hall_service.h"

#include <sys/socket.h>

#include <ctime>
#include <iostream>

#include <nlohmann/json.hpp>

#include "server/digest.h"
#include "server/hall_page.h"
#include "server/limited_server.h"
#include "server/rate_limit.h"
#include "server/submitted_session.h"
#include "server/top_query.h"

namespace {

using nlohmann::json;

// Answers the hall's HTTP requests and checks a new session by replaying it before anything is
// stored. HallService holds an Impl whose Route registers the handlers once, in the constructor;
// Bind and then Serve must follow. Sessions limits the sender's rate and reads the body within its
// size, then Verify matches the clock to a deal, looks the session up by digest, waits for a
// replay slot and stores the wins. Handlers run on several threads at once and share the store,
// replayer, rate limit and slots.
constexpr std::size_t kMostSessionBytes = 256 * 1024;
constexpr std::size_t kMostHeaderBytes = 16 * 1024;
constexpr double kReplayPatience = 10;  // seconds a session waits for a replay slot

json EntriesJson(const std::vector<PlacedEntry>& entries) {
  json list = json::array();
  for (const PlacedEntry& entry : entries) {
    list.push_back({{"place", entry.Place}, {"score", entry.Score}, {"name", entry.Name}});
  }
  return list;
}

void Answer(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(body.dump(), "application/json");
}

void Refuse(httplib::Response& res, int status, const std::string& message) {
  Answer(res, status, json{{"error", message}});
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
        rate(settings.RateLimitPerMinute),
        slots(settings.ReplaysAtOnce, settings.ReplaysWaiting) {}

  void Route();
  void Deal(httplib::Response& res);
  void Sessions(const httplib::Request& req, httplib::Response& res,
                const httplib::ContentReader& reader);
  void Verify(const std::string& body, httplib::Response& res);
  void Top(const httplib::Request& req, httplib::Response& res, bool page);

  // Held by reference, not owned: the store and the replayer must outlive the service.
  HallOfFame& store;
  const Replayer& replayer;
  // Declared before server, rate and slots because members are built in this order and those three
  // read it in their initialisers.
  HallSettings settings;
  LimitedServer server;
  RateLimit rate;
  ReplaySlots slots;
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
    // The 4 counts the colon, space and line end of a header line: "Host" with "localhost" adds 4
    // + 9 + 4 = 17 bytes.
    for (const auto& [name, value] : req.headers) bytes += name.size() + value.size() + 4;
    if (bytes <= kMostHeaderBytes) return httplib::Server::HandlerResponse::Unhandled;
    Refuse(res, 431, "the request's headers are larger than 16 KB");
    return httplib::Server::HandlerResponse::Handled;
  });
  server.set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request&, httplib::Response& res) {
        // The connection is closed after an error answer, so unread bytes of the refused request
        // are not taken for the next one. A body already there is the handler's own wording and
        // stays.
        LimitedServer::CloseAfterThisRequest();
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        Refuse(res, res.status, ReasonOf(res.status));
        return httplib::Server::HandlerResponse::Handled;
      }));
  // Reached by what Verify and Top do not catch, such as the std::runtime_error of a failed
  // Sha256; the client learns no details.
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    Refuse(res, 500, "the server failed");
  });
  server.Get("/api/deal", [this](const httplib::Request&, httplib::Response& res) { Deal(res); });
  server.Post("/api/sessions", [this](const httplib::Request& req, httplib::Response& res,
                                      const httplib::ContentReader& reader) {
    Sessions(req, res, reader);
  });
  server.Get("/api/top", [this](const httplib::Request& req, httplib::Response& res) {
    Top(req, res, false);
  });
  server.Get("/hall-of-fame", [this](const httplib::Request& req, httplib::Response& res) {
    Top(req, res, true);
  });
  if (settings.Web) {
    server.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
    server.set_file_extension_and_mimetype_mapping("data", "application/octet-stream");
    server.set_file_extension_and_mimetype_mapping("mjs", "text/javascript");
    // The mark tells the page that this server keeps the hall of fame (web/hall_of_fame.js
    // reads it from a HEAD of the page), so the page never asks a static host for the API.
    server.set_mount_point("/", *settings.Web, {{"X-Pathloom-Hall-Of-Fame", "1"}});
  }
}

void HallService::Impl::Deal(httplib::Response& res) {
  const ::Deal today = DealOn(settings.Calendar, std::time(nullptr));
  Answer(res, 200, json{{"deal", today.Date}, {"clock", static_cast<double>(today.ClockMicros) / 1e6}});
}

void HallService::Impl::Sessions(const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& reader) {
  // Taken before the body is read, so an address over its limit costs no reading, and sessions
  // refused later on have passed through the limit too.
  if (!rate.Take(req.remote_addr)) {
    Refuse(res, 429, "too many sessions from one address; send it again in a minute");
    return;
  }
  std::string body;
  bool tooLarge = false;
  const bool read = reader([&](const char* data, std::size_t length) {
    // Checked before appending, so body never grows past 262144 bytes: with 260000 held, a piece
    // of 4096 makes 264096 and is dropped. Returning false stops the reading.
    tooLarge = body.size() + length > kMostSessionBytes;
    if (!tooLarge) body.append(data, length);
    return !tooLarge;
  });
  // Size comes first because stopping for it also makes the reader return false. Status 413 is the
  // library's own refusal by its payload limit. The deadline is asked about before the plain
  // failure, so a late session is told apart from a broken one.
  if (tooLarge || res.status == 413) {
    Refuse(res, 413, "the session is larger than 256 KB");
  } else if (LimitedServer::RequestTimedOut()) {
    Refuse(res, 408, "the session did not arrive within " +
                         std::to_string(static_cast<int>(settings.RequestSeconds)) + " seconds");
  } else if (!read) {
    Refuse(res, 400, "the session did not arrive whole");
  } else {
    Verify(body, res);
  }
}

void HallService::Impl::Verify(const std::string& body, httplib::Response& res) {
  const auto read = ReadSubmittedSession(body, settings.Version);
  if (const auto* refusal = std::get_if<SessionRefusal>(&read)) {
    Refuse(res, refusal->Status, refusal->Message);
    return;
  }
  const SubmittedSession& session = std::get<SubmittedSession>(read);
  const std::time_t now = std::time(nullptr);
  // A session played just before midnight still counts for the day it was dealt.
  std::optional<::Deal> deal;
  // Today is tried first and the first match stays, so with a fixed clock, where both days match,
  // the session counts for today.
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
    // A stored session sent again is answered here without a replay slot, so a client may repeat a
    // send whose answer was lost.
    if (const auto known = store.EntriesOf(stored.Hash)) {
      Answer(res, 200, json{{"entries", EntriesJson(*known)}});
      return;
    }
    ReplayOutcome outcome;
    {
      // The turn lives only in this block, so it has ended before the outcome is judged and the
      // store is called.
      const ReplaySlots::Turn turn = slots.Wait(kReplayPatience);
      if (!turn.Granted()) {
        Refuse(res, 503, "the server is busy; send the session again later");
        return;
      }
      outcome = replayer.Replay(session.Script);
    }
    // Going over the limits is put down to the session, so the client gets the reason; a failed
    // replay is put down to the server, so its message goes only to the log.
    if (outcome.Ending == ReplayOutcome::Kind::OverLimits) {
      Refuse(res, 422, "the session's replay went over its limits: " + outcome.Message);
      return;
    }
    if (outcome.Ending == ReplayOutcome::Kind::Failed) {
      std::cerr << "pathloom-server: " << outcome.Message << '\n';
      Refuse(res, 500, "the replay failed");
      return;
    }
    if (outcome.Entries.empty()) {
      Answer(res, 200, json{{"entries", json::array()}});
      return;
    }
    for (WonEntry& entry : outcome.Entries) {
      // The key covers the script only up to the naming, so a session sent after one win and
      // again, longer, gives that win the same key. NamedAtMicros is read before the entry is
      // moved, as a braced list is evaluated from left to right.
      stored.Wins.push_back({Sha256Hex(ScriptUpTo(session, entry.NamedAtMicros)), std::move(entry)});
    }
    Answer(res, 200, json{{"entries", EntriesJson(store.Store(stored))}});
  } catch (const StorageUnavailable& error) {
    std::cerr << "pathloom-server: " << error.what() << '\n';
    Refuse(res, 503, "the hall of fame cannot be reached; send the session again later");
  }
}

void HallService::Impl::Top(const httplib::Request& req, httplib::Response& res, bool page) {
  const std::string today = UtcDate(std::time(nullptr));
  const auto read = ReadTopQuery(Parameter(req, "deal"), Parameter(req, "n"), today);
  if (const auto* message = std::get_if<std::string>(&read)) {
    Refuse(res, 400, *message);
    return;
  }
  const TopQuery& query = std::get<TopQuery>(read);
  try {
    const std::vector<PlacedEntry> entries = store.Top(query.Deal, query.Count);
    const std::string deal = query.Deal.value_or("all");
    if (page) {
      // The page may load nothing and run no scripts; inline styles are let through because
      // HallPage writes its style into the page itself.
      res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
      res.set_header("Cache-Control", "no-store");
      res.set_content(HallPage(deal, entries), "text/html; charset=utf-8");
    } else {
      Answer(res, 200, json{{"deal", deal}, {"entries", EntriesJson(entries)}});
    }
  } catch (const StorageUnavailable& error) {
    std::cerr << "pathloom-server: " << error.what() << '\n';
    Refuse(res, 503, "the hall of fame cannot be reached");
  }
}

HallService::HallService(HallOfFame& store, const Replayer& replayer, HallSettings settings)
    : impl_(std::make_unique<Impl>(store, replayer, std::move(settings))) {
  // The handlers capture Impl's address, which stays the same because Impl lives on the heap
  // behind impl_. Routes are set before Bind can be called, so no request meets a server without
  // them.
  impl_->Route();
}

// Defined here, where Impl is complete, because unique_ptr must see the whole type to delete it.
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

// Needs a Bind that gave a port first; it blocks the calling thread until the server stops.
void HallService::Serve() { impl_->server.listen_after_bind(); }

void HallService::Stop() { impl_->server.stop(); }
