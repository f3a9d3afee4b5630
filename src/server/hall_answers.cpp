// What the hall of fame answers (see hall_answers.h).
#include "server/hall_answers.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iostream>

#include <nlohmann/json.hpp>

#include "server/digest.h"
#include "server/hall_page.h"
#include "server/submitted_session.h"
#include "server/top_query.h"

namespace {

using nlohmann::json;

constexpr double kReplayPatience = 10;      // seconds a session waits for its turn
constexpr std::size_t kVerdictsInMemory = 4096;
constexpr std::size_t kSessionIdDigits = 32;

json EntriesJson(const std::vector<PlacedEntry>& entries) {
  json list = json::array();
  for (const PlacedEntry& entry : entries) {
    list.push_back({{"place", entry.Place}, {"score", entry.Score}, {"name", entry.Name},
                    {"session", entry.Session}});
  }
  return list;
}

HallAnswer Json(int status, const json& body) {
  return {status, "application/json", {{"Cache-Control", "no-store"}}, body.dump()};
}

// A session's entries with their places, and the count of entries of its deal's table.
HallAnswer Entries(const std::vector<PlacedEntry>& entries, std::int64_t count) {
  return Json(200, json{{"entries", EntriesJson(entries)}, {"count", count}});
}

// The answer a remembered verdict gives: no entries (beside the count of its deal's table), or
// the refusal of a replay over its limits.
HallAnswer VerdictAnswer(const Verdict& verdict, std::int64_t count) {
  if (verdict.Refusal.empty()) return Entries({}, count);
  return Refusal(422, "the session's replay went over its limits: " + verdict.Refusal);
}

// The deal whose clock the session starts at: today's, or yesterday's (a session played just
// before midnight still counts for the day it was dealt); a day not yet begun has none.
std::optional<Deal> DealOfClock(const DealCalendar& calendar, std::int64_t clockMicros) {
  const std::time_t now = std::time(nullptr);
  for (int daysBack : {0, 1}) {
    Deal candidate = DealOn(calendar, now, daysBack);
    if (candidate.ClockMicros == clockMicros) return candidate;
  }
  return std::nullopt;
}

// Whether text is an entry's id: 32 lower-case hex digits.
bool IsSessionId(const std::string& text) {
  return text.size() == kSessionIdDigits && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

}  // namespace

HallAnswer Refusal(int status, const std::string& message) {
  return Json(status, json{{"error", message}});
}

HallAnswers::HallAnswers(HallOfFame& store, const Replayer& replayer, const HallSettings& settings,
                         ServerMetrics& metrics)
    : store_(store),
      metrics_(metrics),
      replayer_(replayer),
      settings_(settings),
      rate_(settings.RateLimitPerMinute, settings.ReplaySecondsPerMinute),
      // As many express slots as cores: an address that runs no replay starts one at once,
      // sharing the cores with another address's costly ones. One address may wait with three
      // quarters of the room, so that the others always find room.
      turns_(TurnLimits{settings.ReplaysAtOnce, settings.ReplaysAtOnce, settings.ReplaysWaiting,
                        std::max(1, settings.ReplaysWaiting * 3 / 4)}),
      verdicts_(kVerdictsInMemory) {}

HallAnswer HallAnswers::Deal() {
  const ::Deal today = DealOn(settings_.Calendar, std::time(nullptr));
  return Json(200, json{{"deal", today.Date}, {"clock", static_cast<double>(today.ClockMicros) / 1e6}});
}

std::optional<HallAnswer> HallAnswers::Admit(const std::string& address) {
  if (rate_.Take(address)) return std::nullopt;
  return Refusal(429, "too many sessions from one address; send it again in a minute");
}

HallAnswer HallAnswers::Unreachable(const StorageUnavailable& error, const std::string& message) {
  metrics_.CountDatabaseError();
  std::cerr << "pathloom-server: " << error.what() << '\n';
  return Refusal(503, message);
}

HallAnswer HallAnswers::Health(bool draining) {
  if (draining) return Json(503, json{{"status", "stopping"}, {"reason", "the server is stopping"}});
  try {
    store_.Check();
    return Json(200, json{{"status", "ok"}});
  } catch (const StorageUnavailable& error) {
    metrics_.CountDatabaseError();
    return Json(503, json{{"status", "unavailable"}, {"reason", error.what()}});
  }
}

int HallAnswers::ReplaysWaiting() { return turns_.Waiting(); }

HallAnswer HallAnswers::VerifySession(const std::string& address, const std::string& body) {
  const auto read = ReadSubmittedSession(body, settings_.Version);
  if (const auto* refusal = std::get_if<SessionRefusal>(&read)) {
    return Refusal(refusal->Status, refusal->Message);
  }
  const SubmittedSession& session = std::get<SubmittedSession>(read);
  const auto deal = DealOfClock(settings_.Calendar, session.ClockMicros);
  if (!deal) return Refusal(422, "the session's clock is not the deal of today or yesterday");
  StoredSession stored;
  stored.Hash = Sha256Hex(session.Script);
  stored.Deal = deal->Date;
  stored.Script = session.Script;
  // Every answer tells how many entries the deal's table holds, the place's "of N".
  const auto count = [this, &stored] { return store_.CountOf(stored.Deal); };
  try {
    if (const auto known = verdicts_.Find(stored.Hash)) return VerdictAnswer(*known, count());
    if (const auto entries = store_.EntriesOf(stored.Hash)) return Entries(*entries, count());
    if (const auto known = store_.VerdictOf(stored.Hash)) {
      verdicts_.Keep(stored.Hash, *known);
      return VerdictAnswer(*known, count());
    }
    return Replay(address, session, std::move(stored));
  } catch (const StorageUnavailable& error) {
    return Unreachable(error, "the hall of fame cannot be reached; send the session again later");
  }
}

HallAnswer HallAnswers::Replay(const std::string& address, const SubmittedSession& session,
                               StoredSession stored) {
  ReplayOutcome outcome;
  {
    const ReplayTurns::Turn turn = turns_.Wait(rate_.NameOf(address), kReplayPatience);
    if (!turn.Granted()) return Refusal(503, "the server is busy; send the session again later");
    const auto started = std::chrono::steady_clock::now();
    outcome = ReplaySession(replayer_, session.Script);
    metrics_.CountReplay(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
  rate_.Charge(address, outcome.CpuSeconds);
  if (outcome.Ending == ReplayOutcome::Kind::Failed) {
    std::cerr << "pathloom-server: " << outcome.Message << '\n';
    return Refusal(500, "the replay failed");
  }
  metrics_.CountVerified();
  if (outcome.Ending == ReplayOutcome::Kind::OverLimits || outcome.Entries.empty()) {
    const Verdict verdict{outcome.Ending == ReplayOutcome::Kind::OverLimits ? outcome.Message : ""};
    // A replay late for its wall time may be late for the load alone: that verdict is not kept.
    if (!outcome.Late) {
      store_.Remember(stored.Hash, verdict);
      verdicts_.Keep(stored.Hash, verdict);
    }
    return VerdictAnswer(verdict, store_.CountOf(stored.Deal));
  }
  for (WonEntry& entry : outcome.Entries) {
    // The play is its deal and its keys up to the end of its walk: whatever follows (the name,
    // the waits, the keys after it) makes no other entry.
    stored.Wins.push_back({Sha256Hex(ScriptUpTo(session, entry.WalkEndedAtMicros)), std::move(entry)});
  }
  const std::vector<PlacedEntry> placed = store_.Store(stored);
  metrics_.CountStored(placed.size());
  return Entries(placed, store_.CountOf(stored.Deal));
}

HallAnswer HallAnswers::Top(const std::optional<std::string>& deal,
                            const std::optional<std::string>& count, bool page) {
  const auto read = ReadTopQuery(deal, count, UtcDate(std::time(nullptr)));
  if (const auto* message = std::get_if<std::string>(&read)) return Refusal(400, *message);
  const TopQuery& query = std::get<TopQuery>(read);
  try {
    const std::vector<PlacedEntry> entries = store_.Top(query.Deal, query.Count);
    const std::string named = query.Deal.value_or("all");
    if (!page) {
      return Json(200, json{{"deal", named}, {"entries", EntriesJson(entries)},
                            {"count", store_.CountOf(query.Deal)}});
    }
    return {200,
            "text/html; charset=utf-8",
            {{"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'"},
             {"Cache-Control", "no-store"}},
            HallPage(named, entries)};
  } catch (const StorageUnavailable& error) {
    return Unreachable(error, "the hall of fame cannot be reached");
  }
}

HallAnswer HallAnswers::Recording(const std::string& id) {
  try {
    const auto recording = IsSessionId(id) ? store_.RecordingOf(id) : std::nullopt;
    if (!recording) return Refusal(404, "no stored entry has that id");
    // The recording is the player's bytes: never to be run or shown as a page by a browser.
    return {200,
            "text/plain; charset=utf-8",
            {{"Content-Security-Policy", "sandbox; default-src 'none'"},
             {"Cache-Control", "no-store"}},
            *recording};
  } catch (const StorageUnavailable& error) {
    return Unreachable(error, "the hall of fame cannot be reached");
  }
}
