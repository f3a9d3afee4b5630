// How the hall of fame's server spends its replays, run for real over sockets: a session's
// verdict, won or not, is kept by its digest (in the database, so that a resend costs no replay
// on any server on it), replays are shared fairly between addresses, and an address's replay
// CPU time is limited as its sessions are.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "postgres_cluster.h"
#include "server_process.h"
#include "sqlite_hall.h"
#include "temp_folder.h"
#include "won_session.h"

namespace {

using nlohmann::json;

// How many rows the query gives in the SQLite file.
int Rows(const TempFolder& folder, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open((folder.path() / "hall-of-fame.sqlite").c_str(), &db);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  int rows = 0;
  while (sqlite3_step(statement) == SQLITE_ROW) ++rows;
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

// How many sessions the server has replayed, as its metrics count them; -1 when they do not say.
int ReplaysRun(const ServerProcess& server) {
  const std::string metrics =
      BodyOf(RawExchange(server.Port(), {"GET /metrics HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"}));
  const std::string sample = "\npathloom_replay_seconds_count ";
  const std::size_t at = metrics.find(sample);
  return at == std::string::npos ? -1 : std::stoi(metrics.substr(at + sample.size()));
}

}  // namespace

// A costly session that wins nothing is replayed once: sent again, to this server or to
// another on the same database, its verdict is remembered and answered without a replay.
TEST(ReplaySharing, AVerdictIsRememberedByTheSessionsDigest) {
  const WonSession won = MakeWonSession("Ada");
  const std::string costly = CostlySession(won.Clock, 300);
  PostgresCluster cluster;
  TempFolder folder;
  for (const bool postgres : {false, true}) {
    SCOPED_TRACE(postgres ? "PostgreSQL" : "SQLite");
    std::vector<std::string> arguments = HallArguments(won.Clock, {});
    if (postgres) arguments.insert(arguments.end(), {"--database", cluster.Uri()});
    {
      ServerProcess server(folder.path().string(), arguments);
      EXPECT_EQ(PostFrom("127.0.0.1", server.Port(), "/api/sessions", costly),
                std::make_pair(200, std::string(R"({"count":0,"entries":[]})")));
      EXPECT_EQ(ReplaysRun(server), 1);
    }
    // A second server on the database answers the resends without replaying.
    ServerProcess again(folder.path().string(), arguments);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(PostFrom("127.0.0.1", again.Port(), "/api/sessions", costly).second, R"({"count":0,"entries":[]})");
    }
    EXPECT_EQ(ReplaysRun(again), 0) << "five resends, and not one replayed";
  }
  EXPECT_EQ(Rows(folder, "SELECT hash FROM verdicts WHERE refusal = ''"), 1);
  EXPECT_EQ(cluster.Query("SELECT count(*) FROM verdicts WHERE refusal = ''"), "1\n");
}

// With four clients of one address sending costly sessions without a pause, another address's
// wins are verified in a moment: that address waits in its own queue, and the busy one runs on
// half the replays at most.
TEST(ReplaySharing, OneAddressesCostlySessionsDoNotHoldBackAnothersWins) {
  const WonSession won = MakeWonSession("Ada");
  TempFolder folder;
  ServerProcess server(folder.path().string(), HallArguments(won.Clock, {"--replay-seconds", "0"}));
  std::atomic<bool> stop{false};
  std::atomic<int> costlyAnswered{0};
  std::vector<std::thread> flood;
  for (int client = 0; client < 4; ++client) {
    flood.emplace_back([&, client] {
      for (int variant = client; !stop; variant += 4) {
        PostFrom("127.0.0.1", server.Port(), "/api/sessions", CostlySession(won.Clock, 1500, variant));
        ++costlyAnswered;
      }
    });
  }
  while (costlyAnswered < 4) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const int answeredBefore = costlyAnswered;
  for (int i = 0; i < 10; ++i) {
    const WonSession win = MakeWonSession("P" + std::to_string(i), i + 1);
    const auto [status, body] = PostFrom("127.0.0.2", server.Port(), "/api/sessions", win.Text);
    EXPECT_EQ(status, 200) << body;
  }
  const int answeredMeanwhile = costlyAnswered - answeredBefore;
  stop = true;
  for (std::thread& client : flood) client.join();
  // Each win is answered in a small part of one costly replay's time, however fast the machine
  // runs them both: fewer of the flood's sessions end meanwhile than there are wins, where a win
  // that waited behind them would see one end at least. bench/replay_sharing measures the time.
  EXPECT_LT(answeredMeanwhile, 10) << "costly sessions answered while ten wins were verified";
}

// An address that has spent its replay CPU seconds of the minute is told to wait (429), while
// another address is served.
TEST(ReplaySharing, AnAddressesReplayCpuTimeIsLimited) {
  const WonSession won = MakeWonSession("Ada");
  TempFolder folder;
  ServerProcess server(folder.path().string(),
                       {"--deal-clock", std::to_string(won.Clock), "--rate-limit", "1000",
                        "--replay-seconds", "1"});
  // Sessions light enough that even the sanitizer build's replay of one stays far within a
  // replay's own CPU limit, sent until together they have spent the address's second.
  int refused = 0;
  for (int variant = 0; variant < 400 && refused == 0; ++variant) {
    const auto [status, body] =
        PostFrom("127.0.0.1", server.Port(), "/api/sessions", CostlySession(won.Clock, 300, variant));
    if (status == 429) ++refused;
    EXPECT_TRUE(status == 200 || status == 429) << status << ' ' << body;
  }
  EXPECT_EQ(refused, 1) << "the address never ran out of replay time";
  EXPECT_EQ(PostFrom("127.0.0.2", server.Port(), "/api/sessions", won.Text).first, 200);
}
