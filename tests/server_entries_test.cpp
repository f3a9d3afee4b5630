// The hall of fame's stored entries from outside, run for real: each has an id no one can work
// out from its place, by which its recording is given; the SQLite file is backed up while a
// server stores sessions in it, and the copy serves every entry acknowledged before; the
// command line makes no database it is not asked to serve.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "postgres_cluster.h"
#include "server/submitted_session.h"
#include "server_process.h"
#include "sqlite_hall.h"
#include "temp_folder.h"
#include "won_session.h"

using nlohmann::json;

// /api/top and the page give each entry's id; /api/sessions/ID gives its session's plain
// script as plain text that no browser runs; any other id is 404. On SQLite and on PostgreSQL,
// where every server on the database deals alike from its secret.
TEST(StoredEntries, EachEntryHasAnIdItsRecordingIsGivenBy) {
  const WonSession ada = MakeWonSession("Ada");
  PostgresCluster cluster;
  for (const bool postgres : {false, true}) {
    SCOPED_TRACE(postgres ? "PostgreSQL" : "SQLite");
    TempFolder folder;
    std::vector<std::string> arguments = HallArguments(ada.Clock, {});
    if (postgres) arguments.insert(arguments.end(), {"--database", cluster.Uri()});
    ServerProcess server(folder.path().string(), arguments);
    httplib::Client client("127.0.0.1", server.Port());
    client.set_read_timeout(20);
    const auto sent = client.Post("/api/sessions", ada.Text, "text/plain");
    ASSERT_TRUE(sent);
    ASSERT_TRUE(client.Post("/api/sessions", MakeWonSession("Bo", 1).Text, "text/plain"));
    const json top = json::parse(client.Get("/api/top")->body);
    ASSERT_EQ(top["entries"].size(), 2u) << server.Errors();
    const std::string id = top["entries"][0]["session"];
    EXPECT_EQ(json::parse(sent->body)["entries"][0]["session"], id);
    EXPECT_NE(top["entries"][1]["session"], id);
    const auto recording = client.Get(("/api/sessions/" + id).c_str());
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->status, 200);
    EXPECT_EQ(recording->get_header_value("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(recording->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_TRUE(recording->get_header_value("Content-Security-Policy").starts_with("sandbox"));
    EXPECT_EQ(recording->body, std::get<SubmittedSession>(ReadSubmittedSession(ada.Text, "1.0")).Script);
    const std::string page = client.Get("/hall-of-fame")->body;
    EXPECT_NE(page.find("<a href=\"/?watch=" + id + "\">Watch</a>"), std::string::npos) << page;
    std::string other = id;
    other[0] = other[0] == '0' ? '1' : '0';
    for (const std::string& wrong : {other, id.substr(1), id + "0", std::string("1"),
                                     std::string(32, 'A'), std::string("..%2f..%2fetc")}) {
      const auto missing = client.Get(("/api/sessions/" + wrong).c_str());
      ASSERT_TRUE(missing);
      EXPECT_EQ(missing->status, 404) << wrong;
    }
  }
  TempFolder folder;
  std::vector<double> clocks;
  for (int i = 0; i < 2; ++i) {
    ServerProcess dealing(folder.path().string(), {"--database", cluster.Uri()});
    clocks.push_back(json::parse(httplib::Client("127.0.0.1", dealing.Port()).Get("/api/deal")->body)["clock"]);
  }
  EXPECT_EQ(clocks[0], clocks[1]);
}

// A backup taken while clients store sessions holds every entry acknowledged before it began,
// and serves them as the database of a new server.
TEST(StoredEntries, ABackupTakenWhileSessionsAreStoredHoldsEveryEntryAcknowledgedBefore) {
  std::vector<WonSession> sessions;
  for (int i = 0; i < 40; ++i) sessions.push_back(MakeWonSession("B" + std::to_string(i), i));
  TempFolder folder;
  ServerProcess server(folder.path().string(), HallArguments(sessions[0].Clock, {}));
  std::mutex mutex;
  std::set<std::string> acknowledged;
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < 4; ++c) {
    clients.emplace_back([&] {
      httplib::Client client("127.0.0.1", server.Port());
      client.set_read_timeout(20);
      for (std::size_t i = next++; i < sessions.size(); i = next++) {
        const auto answer = client.Post("/api/sessions", sessions[i].Text, "text/plain");
        if (!answer || answer->status != 200) continue;
        std::lock_guard<std::mutex> lock(mutex);
        acknowledged.insert("B" + std::to_string(i));
      }
    });
  }
  while (next < sessions.size() / 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::set<std::string> before;
  {
    std::lock_guard<std::mutex> lock(mutex);
    before = acknowledged;
  }
  const ServerRun backup = RunServerCommand(folder.path().string(), "--backup copy.sqlite");
  for (std::thread& client : clients) client.join();
  ASSERT_EQ(backup.status, 0) << backup.err;
  EXPECT_FALSE(before.empty());
  ServerProcess restored(folder.path().string(), {"--database", "copy.sqlite"});
  httplib::Client client("127.0.0.1", restored.Port());
  const json table = json::parse(client.Get("/api/top?deal=all&n=100")->body);
  std::set<std::string> names;
  for (const json& entry : table["entries"]) names.insert(entry["name"].get<std::string>());
  for (const std::string& name : before) EXPECT_TRUE(names.contains(name)) << name;
  // A second backup onto the copy is refused: nothing is overwritten.
  const ServerRun again = RunServerCommand(folder.path().string(), "--backup copy.sqlite");
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("copy.sqlite: the file exists already"), std::string::npos) << again.err;
}

// Only a server that starts makes a database: a failed start leaves none behind, and the
// actions refuse a database that does not exist. Without --web, / leads to the tables.
TEST(StoredEntries, OnlyAServerThatStartsMakesADatabase) {
  TempFolder folder;
  const std::filesystem::path made = folder.path() / "hall-of-fame.sqlite";
  const ServerRun noWeb = RunServerCommand(folder.path().string(), "--web /nonexistent/web --listen 127.0.0.1:0");
  EXPECT_EQ(noWeb.status, 1);
  EXPECT_FALSE(std::filesystem::exists(made));
  for (const std::string action : {"--list all", "--remove-entry 1", "--backup b.sqlite"}) {
    const ServerRun run = RunServerCommand(folder.path().string(), action + " --database typo.sqlite");
    EXPECT_EQ(run.status, 1) << action;
    EXPECT_EQ(run.err, "pathloom-server: typo.sqlite: no such database\n") << action;
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
  ServerProcess server(folder.path().string(), {});
  httplib::Client client("127.0.0.1", server.Port());
  const auto home = client.Get("/");
  ASSERT_TRUE(home);
  EXPECT_EQ(home->status, 200);
  EXPECT_NE(home->body.find("<a href=\"/hall-of-fame\">"), std::string::npos) << home->body;
}
