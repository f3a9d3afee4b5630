// The hall of fame's server as its operator sees it, run for real over loopback sockets: the
// health check with the database answering and not (a real PostgreSQL stopped), the metrics
// read by Prometheus' own parser (Debian's python3-prometheus-client) with their counts moving,
// the log's line a request with no address unless asked, and a SIGTERM that lets a replay in
// flight finish and be answered before the server ends with status 0.
#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "postgres_cluster.h"
#include "server_process.h"
#include "temp_folder.h"
#include "won_session.h"

namespace {

// A request of the path, the connection closed after it.
std::string Get(const std::string& path) { return "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"; }

// A POST of a session.
std::string PostSession(const std::string& session) {
  return "POST /api/sessions HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: " +
         std::to_string(session.size()) + "\r\n\r\n" + session;
}

// The metrics' samples as Prometheus' parser reads them: "name{label=value,...}" to value.
std::map<std::string, double> ParsedMetrics(const TempFolder& folder, const std::string& text) {
  folder.Write("metrics.txt", text);
  const std::string command =
      "/usr/bin/python3 -c 'import sys\n"
      "from prometheus_client.parser import text_string_to_metric_families\n"
      "for family in text_string_to_metric_families(open(sys.argv[1]).read()):\n"
      "    for s in family.samples:\n"
      "        labels = \",\".join(k + \"=\" + v for k, v in sorted(s.labels.items()))\n"
      "        print(family.type, s.name + \"{\" + labels + \"}\", repr(s.value))\n' '" +
      (folder.path() / "metrics.txt").string() + "' 2>&1";
  std::map<std::string, double> samples;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return samples;
  std::string output;
  char chunk[4096];
  while (const std::size_t got = fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, got);
  EXPECT_EQ(pclose(pipe), 0) << output;
  std::istringstream lines(output);
  std::string type, name, value;
  while (lines >> type >> name >> value) samples[name] = std::stod(value);
  return samples;
}

// The server's metrics read whole from 127.0.0.1 and parsed.
std::map<std::string, double> Metrics(const TempFolder& folder, const ServerProcess& server) {
  const std::string answer = RawExchange(server.Port(), {Get("/metrics")});
  EXPECT_EQ(StatusOf(answer), 200) << answer;
  EXPECT_NE(answer.find("Content-Type: text/plain; version=0.0.4"), std::string::npos) << answer;
  return ParsedMetrics(folder, BodyOf(answer));
}

}  // namespace

TEST(ServerOperations, TheHealthCheckAnswersWhileTheDatabaseDoesAndSaysWhyWhenItDoesNot) {
  PostgresCluster cluster;
  TempFolder folder;
  ServerProcess server(folder.path().string(), {"--database", cluster.Uri()});
  const std::string up = RawExchange(server.Port(), {Get("/healthz")});
  EXPECT_EQ(StatusOf(up), 200) << up;
  EXPECT_EQ(BodyOf(up), R"({"status":"ok"})");
  cluster.Stop();
  const std::string down = RawExchange(server.Port(), {Get("/healthz")}, 0, 20);
  EXPECT_EQ(StatusOf(down), 503) << down;
  EXPECT_NE(BodyOf(down).find(R"("reason":"PostgreSQL: )"), std::string::npos) << down;
  // The deal never waits for the database, nor for the health check.
  EXPECT_EQ(StatusOf(RawExchange(server.Port(), {Get("/api/deal")})), 200);
  EXPECT_EQ(Metrics(folder, server)["pathloom_database_errors_total{}"], 1);
  cluster.Restart();
  EXPECT_EQ(StatusOf(RawExchange(server.Port(), {Get("/healthz")}, 0, 20)), 200);
}

TEST(ServerOperations, TheMetricsReadAsPrometheusTextAndTheirCountsMove) {
  const WonSession won = MakeWonSession("Ada");
  TempFolder folder;
  ServerProcess server(folder.path().string(), {"--deal-clock", std::to_string(won.Clock), "--rate-limit", "0",
                                                "--metrics-from", "127.0.0.1,127.0.0.2"});
  const auto before = Metrics(folder, server);
  EXPECT_EQ(before.at("pathloom_sessions_verified_total{}"), 0);
  EXPECT_EQ(before.at("pathloom_replays_waiting{}"), 0);
  EXPECT_EQ(before.at("pathloom_replay_seconds_count{}"), 0);
  EXPECT_EQ(StatusOf(RawExchange(server.Port(), {PostSession(won.Text)})), 200);
  EXPECT_EQ(StatusOf(RawExchange(server.Port(), {PostSession(won.Text)})), 200);  // known: no replay
  EXPECT_EQ(StatusOf(RawExchange(server.Port(), {PostSession("not a session")})), 400);
  EXPECT_EQ(StatusOf(RawExchange(server.Port(), {Get("/api/deal")})), 200);
  auto after = Metrics(folder, server);
  EXPECT_EQ(after["pathloom_sessions_verified_total{}"], 1);
  EXPECT_EQ(after["pathloom_entries_stored_total{}"], 1);
  EXPECT_EQ(after["pathloom_replay_seconds_count{}"], 1);
  EXPECT_EQ(after["pathloom_replay_seconds_bucket{le=+Inf}"], 1);
  EXPECT_GT(after["pathloom_replay_seconds_sum{}"], 0);
  EXPECT_EQ(after["pathloom_http_requests_total{route=/api/sessions,status=200}"], 2);
  EXPECT_EQ(after["pathloom_http_requests_total{route=/api/sessions,status=400}"], 1);
  EXPECT_EQ(after["pathloom_http_requests_total{route=/api/deal,status=200}"], 1);
  EXPECT_EQ(after["pathloom_http_requests_total{route=/metrics,status=200}"], 1);
  // Only the addresses given may read them.
  EXPECT_EQ(StatusOf(RawExchange(server.Port(), {Get("/metrics")}, 0, 5, "127.0.0.2")), 200);
  EXPECT_EQ(StatusOf(RawExchange(server.Port(), {Get("/metrics")}, 0, 5, "127.0.0.3")), 403);
}

TEST(ServerOperations, EachRequestHasOneLogLineWithAnAddressOnlyWhenAsked) {
  struct Case {
    std::vector<std::string> Options;
    std::string Ending;  // what follows the bytes on each line
  };
  for (const Case& c : std::vector<Case>{{{}, ""}, {{"--log-addresses"}, " 127.0.0.9"}}) {
    TempFolder folder;
    ServerProcess server(folder.path().string(), c.Options);
    RawExchange(server.Port(), {Get("/api/deal?deal=secret")}, 0, 5, "127.0.0.9");
    RawExchange(server.Port(), {Get("/no%20such%01page")}, 0, 5, "127.0.0.9");
    RawExchange(server.Port(), {"NONSENSE\r\n\r\n"}, 0, 5, "127.0.0.9");
    const std::string log = server.Errors();
    const std::regex line("pathloom-server: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ (\\S+) (\\S+) (\\d{3}) "
                          "\\d+\\.\\dms (\\d+)B" + c.Ending + "\n");
    std::vector<std::string> seen;
    for (auto at = std::sregex_iterator(log.begin(), log.end(), line); at != std::sregex_iterator(); ++at) {
      seen.push_back((*at)[1].str() + " " + (*at)[2].str() + " " + (*at)[3].str());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"GET /api/deal 200", "GET /no%20such%01page 404", "- - 400"})) << log;
    if (c.Ending.empty()) {
      EXPECT_EQ(log.find("127.0.0"), std::string::npos) << log;
    }
    EXPECT_EQ(log.find("secret"), std::string::npos) << log;  // no query is written
  }
}

// Replays in flight, one at a time and each a while long: the server started with its
// affinity on one core (it runs as many replays at once as it has cores, and one address no
// more than that), and costly sessions that win nothing sent together from one address (each
// its own session, so each is replayed). Their cost is fitted to the machine as it runs (a
// sanitizer build replays some twenty times slower than a release one): however loaded, they
// arrive long before the last is replayed, and the last is still granted its turn well within
// the server's patience (10 s).
// This thread's affinity on its first core while it stands (a process it starts inherits it).
struct PinnedToOneCore {
  PinnedToOneCore() {
    sched_getaffinity(0, sizeof all, &all);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int core = 0; core < CPU_SETSIZE; ++core) {
      if (CPU_ISSET(core, &all)) {
        CPU_SET(core, &one);
        break;
      }
    }
    sched_setaffinity(0, sizeof one, &one);
  }
  // Gives the thread back every core it had.
  void Release() { sched_setaffinity(0, sizeof all, &all); }

  cpu_set_t all;
};

// How long each session's replay is to last: those waiting behind the first, together, under a
// second, a tenth of the server's patience.
constexpr double kReplaySeconds = 0.4;
// Visits of the About screen in the session timed to fit the others' cost.
constexpr int kTimedVisits = 200;

struct ReplaysInFlight {
  explicit ReplaysInFlight(const std::vector<std::string>& more)
      : won(MakeWonSession("Ada")), server(folder.path().string(), Arguments(won, more)) {
    pin.Release();
    visits = FittedVisits();
  }
  // The visits that make a session's replay last about kReplaySeconds on the server as it runs
  // now: one session replayed and timed (its variant none of those sent later).
  int FittedVisits() {
    const auto start = std::chrono::steady_clock::now();
    const std::string answer = RawExchange(
        server.Port(), {PostSession(CostlySession(won.Clock, kTimedVisits, 1000))}, 0, 60, "127.0.0.10");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(StatusOf(answer), 200) << answer;
    return std::clamp(static_cast<int>(kTimedVisits * kReplaySeconds / seconds), 20, 4000);
  }
  static std::vector<std::string> Arguments(const WonSession& won, const std::vector<std::string>& more) {
    std::vector<std::string> arguments = {"--deal-clock", std::to_string(won.Clock), "--rate-limit", "0"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  }
  // Sends the sessions, each on a thread of its own; their answers fill `answers`.
  void Send(int count) {
    answers.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      senders.emplace_back([this, i] {
        answers[static_cast<std::size_t>(i)] =
            RawExchange(server.Port(), {PostSession(CostlySession(won.Clock, visits, i))}, 0, 60, "127.0.0.10");
      });
    }
  }
  // Waits until every session is in the server's hand and some still wait for their turn: the
  // ones answered (but the timed one), the ones waiting and the one replaying make them all.
  // Whether it came.
  bool AllInHand(int count) {
    for (int i = 0; i < 2000; ++i) {
      const std::string text = BodyOf(RawExchange(server.Port(), {Get("/metrics")}));
      int answered = 0;
      int waiting = 0;
      std::istringstream lines(text);
      for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("pathloom_http_requests_total{route=\"/api/sessions\"")) answered += std::stoi(line.substr(line.rfind(' ')));
        if (line.starts_with("pathloom_replays_waiting ")) waiting = std::stoi(line.substr(line.rfind(' ')));
      }
      answered -= 1;  // the timed session
      if (answered == count) return false;  // all done already: none was in flight
      if (waiting > 0 && answered + waiting + 1 == count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  void Join() {
    for (std::thread& sender : senders) sender.join();
  }

  TempFolder folder;
  WonSession won;
  PinnedToOneCore pin;
  ServerProcess server;
  int visits = 0;  // in each session sent
  std::vector<std::thread> senders;
  std::vector<std::string> answers;
};

constexpr int kSessionsInFlight = 3;

TEST(ServerOperations, ASigtermLetsTheReplaysInFlightFinishAndBeAnsweredThenEndsWithStatusZero) {
  ReplaysInFlight replays({});
  replays.Send(kSessionsInFlight);
  EXPECT_TRUE(replays.AllInHand(kSessionsInFlight));
  replays.server.Terminate();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The listener is closed: no new connection is taken.
  EXPECT_EQ(StatusOf(RawExchange(replays.server.Port(), {Get("/api/deal")}, 0, 2)), 0);
  EXPECT_EQ(replays.server.Wait(30), 0) << replays.server.Errors();
  replays.Join();
  for (const std::string& answer : replays.answers) {
    EXPECT_EQ(StatusOf(answer), 200) << answer;
    EXPECT_EQ(BodyOf(answer), R"({"count":0,"entries":[]})") << answer;
  }
  // Some were answered after the signal: they were in flight when it came.
  const std::string log = replays.server.Errors();
  EXPECT_NE(log.find("POST /api/sessions 200", log.find("stopping")), std::string::npos) << log;
}

TEST(ServerOperations, ADrainPastItsDeadlineIsCutShortWithStatusOne) {
  ReplaysInFlight replays({"--drain-seconds", "0"});
  replays.Send(kSessionsInFlight);
  EXPECT_TRUE(replays.AllInHand(kSessionsInFlight));
  replays.server.Terminate();
  EXPECT_EQ(replays.server.Wait(10), 1);
  replays.Join();
  EXPECT_NE(replays.server.Errors().find("requests unanswered"), std::string::npos) << replays.server.Errors();
}
