// What the hall of fame's server acknowledges it keeps: through a kill -9 of the server under
// load (SQLite), a restart of PostgreSQL under load, and with two servers on one PostgreSQL
// database, every acknowledged entry is there and none is stored twice.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <ctime>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "postgres_cluster.h"
#include "server/deal.h"
#include "server/schema.h"
#include "server_process.h"
#include "sqlite_hall.h"
#include "temp_folder.h"
#include "won_session.h"

namespace {

using nlohmann::json;

constexpr int kClients = 6;

// The name of the i-th session: "K000", "K001", ...
std::string NameOf(std::size_t i) {
  const std::string digits = std::to_string(i);
  return "K" + std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

// Plays won under one name each.
std::vector<WonSession> Sessions(std::size_t count) {
  std::vector<WonSession> sessions;
  for (std::size_t i = 0; i < count; ++i) sessions.push_back(MakeWonSession(NameOf(i), static_cast<int>(i)));
  return sessions;
}

// The names of all time's table, each with how often it stands there.
std::map<std::string, int> NamesInTable(int port) {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(20);
  const auto answer = client.Get("/api/top?deal=all&n=100");
  std::map<std::string, int> names;
  if (!answer || answer->status != 200) {
    ADD_FAILURE() << "the table cannot be read";
    return names;
  }
  const json table = json::parse(answer->body);
  for (const json& entry : table["entries"]) ++names[entry["name"].get<std::string>()];
  return names;
}

// Sends the sessions from several clients at once, each session until it is acknowledged or
// `patience` seconds have passed since the start (each is sent once at least); the indices of
// those acknowledged.
std::set<std::size_t> SendAll(int port, const std::vector<WonSession>& sessions, double patience,
                              std::atomic<int>& acknowledged) {
  std::mutex mutex;
  std::set<std::size_t> done;
  std::atomic<std::size_t> next{0};
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&] {
      httplib::Client client("127.0.0.1", port);
      client.set_read_timeout(20);
      for (std::size_t i = next++; i < sessions.size(); i = next++) {
        do {
          const auto answer = client.Post("/api/sessions", sessions[i].Text, "text/plain");
          if (answer && answer->status == 200 && json::parse(answer->body)["entries"].size() == 1) {
            std::lock_guard<std::mutex> lock(mutex);
            done.insert(i);
            ++acknowledged;
            break;
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < until);
      }
    });
  }
  for (std::thread& client : clients) client.join();
  return done;
}

}  // namespace

TEST(HallOfFameDurability, EveryAcknowledgedEntryOutlivesAKilledServerAndNoneIsStoredTwice) {
  TempFolder folder;
  const std::vector<WonSession> sessions = Sessions(45);
  const auto arguments = HallArguments(sessions[0].Clock, {"--database", "hall.sqlite"});
  std::set<std::size_t> acknowledged;
  {
    ServerProcess server(folder.path().string(), arguments);
    std::atomic<int> count{0};
    std::thread killer([&] {
      while (count < 15) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      server.Kill();
    });
    // Sends stop as the server dies: a session not acknowledged by then is not retried.
    acknowledged = SendAll(server.Port(), sessions, 0, count);
    killer.join();
  }
  ASSERT_GE(acknowledged.size(), 15u);
  ASSERT_LT(acknowledged.size(), sessions.size()) << "the server was killed after the load";
  ServerProcess again(folder.path().string(), arguments);
  const std::map<std::string, int> kept = NamesInTable(again.Port());
  for (std::size_t i : acknowledged) {
    EXPECT_EQ(kept.count(NameOf(i)), 1u) << NameOf(i) << " was acknowledged and is gone";
  }
  // Every session sent again: each stands in the table once.
  std::atomic<int> count{0};
  EXPECT_EQ(SendAll(again.Port(), sessions, 20, count).size(), sessions.size());
  const std::map<std::string, int> all = NamesInTable(again.Port());
  EXPECT_EQ(all.size(), sessions.size());
  for (const auto& [name, times] : all) EXPECT_EQ(times, 1) << name;
}

TEST(HallOfFameDurability, TwoServersOnOnePostgresDatabaseGiveOneTable) {
  PostgresCluster cluster;
  TempFolder folder;
  const std::vector<WonSession> sessions = Sessions(12);
  const auto arguments = HallArguments(sessions[0].Clock, {"--database", cluster.Uri()});
  ServerProcess first(folder.path().string(), arguments);
  ServerProcess second(folder.path().string(), arguments);
  // The URI, which could hold a password, is not printed.
  EXPECT_EQ(first.Banner().find("postgresql://"), std::string::npos) << first.Banner();
  EXPECT_NE(first.Banner().find("with a PostgreSQL database"), std::string::npos) << first.Banner();
  // Every session goes to both servers at once.
  std::atomic<int> count{0};
  std::set<std::size_t> fromFirst, fromSecond;
  std::thread other([&] { fromSecond = SendAll(second.Port(), sessions, 20, count); });
  fromFirst = SendAll(first.Port(), sessions, 20, count);
  other.join();
  EXPECT_EQ(fromFirst.size(), sessions.size());
  EXPECT_EQ(fromSecond.size(), sessions.size());
  httplib::Client a("127.0.0.1", first.Port());
  httplib::Client b("127.0.0.1", second.Port());
  const auto tableA = a.Get("/api/top?n=100");
  const auto tableB = b.Get("/api/top?n=100");
  ASSERT_TRUE(tableA && tableB);
  EXPECT_EQ(tableA->body, tableB->body);
  const json entries = json::parse(tableA->body)["entries"];
  ASSERT_EQ(entries.size(), sessions.size()) << tableA->body;
  EXPECT_EQ(json::parse(tableA->body)["count"], sessions.size());
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i]["place"], i + 1);
  EXPECT_EQ(cluster.Query("SELECT COUNT(*) FROM sessions"), std::to_string(sessions.size()) + "\n");
  EXPECT_EQ(cluster.Query("SELECT MAX(version) FROM schema_version"),
            std::to_string(SchemaSteps("postgresql").back().Version) + "\n");
}

// A database of the first schema is brought up to date and keeps its entry; a session and the
// same session played on, sent to two servers at the same moment, give each win once.
TEST(HallOfFameDurability, TwoServersOnAMigratedPostgresDatabaseStoreEachWinOnce) {
  PostgresCluster cluster;
  TempFolder folder;
  const TwoWins wins = MakeTwoWinSession("Ada", "Bo");
  const std::string today = UtcDate(std::time(nullptr));
  cluster.Query(SchemaSteps("postgresql").front().Sql +
                "CREATE TABLE schema_version (version INTEGER NOT NULL); INSERT INTO schema_version VALUES (1);"
                "INSERT INTO sessions (hash, deal, script) VALUES ('old', '" + today + "', 'clock 1.000000');"
                "INSERT INTO entries (session_id, ordinal, deal, score, name, scenario_number, "
                "character_number, countdown_seconds) VALUES (1, 1, '" + today + "', 5, 'Old', 1, 1, 30);");
  const auto arguments = HallArguments(wins.Clock, {"--database", cluster.Uri()});
  ServerProcess first(folder.path().string(), arguments);
  ServerProcess second(folder.path().string(), arguments);
  for (int round = 0; round < 3; ++round) {
    const bool swap = round % 2 == 1;
    std::thread other([&] {
      httplib::Client("127.0.0.1", second.Port()).Post("/api/sessions", swap ? wins.First : wins.Both, "text/plain");
    });
    httplib::Client("127.0.0.1", first.Port()).Post("/api/sessions", swap ? wins.Both : wins.First, "text/plain");
    other.join();
  }
  EXPECT_EQ(cluster.Query("SELECT name FROM entries ORDER BY name"), "Ada\nBo\nOld\n") << first.Errors();
  EXPECT_EQ(cluster.Query("SELECT MAX(version) FROM schema_version"),
            std::to_string(SchemaSteps("postgresql").back().Version) + "\n");
}

TEST(HallOfFameDurability, EveryEntryOutlivesAPostgresRestartUnderLoadAndNoneIsStoredTwice) {
  PostgresCluster cluster;
  TempFolder folder;
  const std::vector<WonSession> sessions = Sessions(40);
  ServerProcess server(folder.path().string(), HallArguments(sessions[0].Clock, {"--database", cluster.Uri()}));
  std::atomic<int> count{0};
  int countWhenBack = 0;
  std::thread restarter([&] {
    while (count < 10) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    cluster.Restart();
    countWhenBack = count;
  });
  // Each session is sent until it is acknowledged, through the restart.
  const std::set<std::size_t> acknowledged = SendAll(server.Port(), sessions, 30, count);
  restarter.join();
  EXPECT_LT(countWhenBack, static_cast<int>(sessions.size())) << "the restart came after the load";
  EXPECT_EQ(acknowledged.size(), sessions.size());
  EXPECT_EQ(cluster.Query("SELECT COUNT(*) FROM entries"), std::to_string(sessions.size()) + "\n");
  EXPECT_EQ(cluster.Query("SELECT COUNT(DISTINCT name) FROM entries"), std::to_string(sessions.size()) + "\n");
  const std::map<std::string, int> names = NamesInTable(server.Port());
  EXPECT_EQ(names.size(), sessions.size());
}
