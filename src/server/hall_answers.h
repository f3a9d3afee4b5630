// What the hall of fame answers, apart from how requests arrive: the deal of the day, the
// verdict on a session sent (remembered by its digest, its replay waiting its address's turn),
// the tables as JSON and as a page, and a stored entry's recording. The HTTP layer calls these
// with what it has read and sends the answer as it is.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/hall_of_fame.h"
#include "server/hall_settings.h"
#include "server/rate_limit.h"
#include "server/server_metrics.h"
#include "server/replay.h"
#include "server/replay_turns.h"
#include "server/submitted_session.h"
#include "server/verdict_cache.h"

// One answer: its status, content type, headers beyond those every answer has, and body.
struct HallAnswer {
  int Status = 200;
  std::string ContentType = "application/json";
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;
};

// A refusal as JSON: {"error": message}, not to be stored by caches.
HallAnswer Refusal(int status, const std::string& message);

class HallAnswers {
 public:
  // Answers from the store, verifying sessions with the replayer; the replays, verdicts,
  // entries stored and database failures are counted in the metrics.
  HallAnswers(HallOfFame& store, const Replayer& replayer, const HallSettings& settings, ServerMetrics& metrics);

  // GET /api/deal: today's deal.
  HallAnswer Deal();
  // Whether the address may send a session now: nothing when it may, else the 429 to answer
  // before its body is read.
  std::optional<HallAnswer> Admit(const std::string& address);
  // POST /api/sessions: the body sent from the address, read whole, verified and stored.
  HallAnswer VerifySession(const std::string& address, const std::string& body);
  // GET /api/top (page false) or /hall-of-fame (page true) with its parameters deal and n.
  HallAnswer Top(const std::optional<std::string>& deal, const std::optional<std::string>& count,
                 bool page);
  // GET /api/sessions/ID: the recording of the stored entry whose id is ID.
  HallAnswer Recording(const std::string& id);
  // GET /healthz: 200 while the database answers, else 503 with its reason; 503 too while the
  // server is stopping (`draining`).
  HallAnswer Health(bool draining);
  // How many sessions wait for a replay's turn now.
  int ReplaysWaiting();

 private:
  // The verdict on a session neither stored nor remembered: replayed in its address's turn,
  // then stored (a win) or remembered.
  HallAnswer Replay(const std::string& address, const SubmittedSession& session, StoredSession stored);

  // A 503 for a database out of reach, counted and named on standard error.
  HallAnswer Unreachable(const StorageUnavailable& error, const std::string& message);

  HallOfFame& store_;
  ServerMetrics& metrics_;
  const Replayer& replayer_;
  HallSettings settings_;
  RateLimit rate_;
  ReplayTurns turns_;
  VerdictCache verdicts_;
};
