// The hall of fame's server run for real on an SQLite file: the deal, won sessions taken with
// the score their replay gives, forged and malformed ones refused with nothing stored, names
// kept as typed and escaped on the page, the tables, the limits and the command-line actions.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <regex>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "platform/files/markup_text.h"
#include "server/deal.h"
#include "server/digest.h"
#include "server/hall_page.h"
#include "server/rate_limit.h"
#include "server/schema.h"
#include "server/submitted_session.h"
#include "headless_run.h"
#include "server_process.h"
#include "sqlite_hall.h"
#include "temp_folder.h"
#include "web_list.h"
#include "won_session.h"

namespace {

using nlohmann::json;

// Whether text is an entry's id: 32 lower-case hex digits.
bool IsEntryId(const std::string& text) {
  return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The answer with the ids of its entries left out, each checked to be an entry's id.
json WithoutIds(json answer) {
  if (!answer.is_object() || !answer.contains("entries")) return answer;
  for (json& entry : answer["entries"]) {
    EXPECT_TRUE(entry.contains("session") && IsEntryId(entry["session"].get<std::string>())) << entry;
    entry.erase("session");
  }
  return answer;
}

// A server on a fresh SQLite file in its own folder, dealing the won session's clock.
struct Hall : SqliteHall {
  explicit Hall(const std::vector<std::string>& more = {}, double clock = MakeWonSession("Ad").Clock)
      : SqliteHall(clock, more) {}
  // Sends a session; the status and the answer's JSON (null when it is not JSON).
  std::pair<int, json> Send(const std::string& session) {
    const auto result = client.Post("/api/sessions", session, "text/plain");
    if (!result) return {0, json()};
    return {result->status, WithoutIds(json::parse(result->body, nullptr, false))};
  }
  // The answer to a GET as JSON, the ids of its entries left out.
  json Get(const std::string& path) { return WithoutIds(GetWithIds(path)); }
  json GetWithIds(const std::string& path) {
    const auto result = client.Get(path.c_str());
    if (!result) return json();
    return json::parse(result->body, nullptr, false);
  }
  // The entries the database holds, all deals, as --list prints them.
  std::string Listed() {
    return RunServerCommand(folder.path().string(), "--list all").out;
  }
};

json Entry(int place, int score, const std::string& name) {
  return {{"place", place}, {"score", score}, {"name", name}};
}

std::string Today() { return UtcDate(std::time(nullptr)); }

}  // namespace

TEST(HallOfFameDeal, TheDealComesFromTheDatabasesSecretOrTheFixedClock) {
  const DealSecret secret{std::string(64, 'a'), ""};
  const DealSecret other{std::string(64, 'b'), ""};
  EXPECT_EQ(DealClockOf(secret, "2026-12-25"), DealClockOf(secret, "2026-12-25"));
  EXPECT_NE(DealClockOf(secret, "2026-12-25"), DealClockOf(secret, "2026-12-26"));
  EXPECT_NE(DealClockOf(secret, "2026-12-25"), DealClockOf(other, "2026-12-25"));
  EXPECT_NE(DealClockOf(secret, "2026-12-25"), OpenDealClockOf("2026-12-25"));
  // A database that had no secret keeps the open deals it handed out, up to that day.
  const DealSecret migrated{secret.Key, "2026-12-25"};
  EXPECT_EQ(DealClockOf(migrated, "2026-12-24"), OpenDealClockOf("2026-12-24"));
  EXPECT_EQ(DealClockOf(migrated, "2026-12-25"), OpenDealClockOf("2026-12-25"));
  EXPECT_EQ(DealClockOf(migrated, "2026-12-26"), DealClockOf(secret, "2026-12-26"));
  for (const char* date : {"2026-01-01", "2026-12-25", "2027-06-30"}) {
    EXPECT_GE(DealClockOf(secret, date), 0);
    EXPECT_LT(DealClockOf(secret, date), 86400LL * 1000000);
  }
  const struct {
    const char* text;
    bool date;
  } dates[] = {{"2026-12-25", true}, {"2028-02-29", true}, {"2027-02-29", false},
               {"2026-13-01", false}, {"2026-04-31", false}, {"26-12-25", false},
               {"2026-12-2x", false}, {"all", false},       {"", false},
               {"2026-+1-01", false}};
  for (const auto& c : dates) EXPECT_EQ(IsDealDate(c.text), c.date) << c.text;

  // The server deals from the secret it made at its first start and kept: a second server on
  // the database deals alike, and no one works the deal out from the date alone.
  TempFolder folder;
  std::optional<double> first;
  for (int start = 0; start < 2; ++start) {
    ServerProcess dated(folder.path().string(), {});
    httplib::Client client("127.0.0.1", dated.Port());
    const auto answer = client.Get("/api/deal");
    ASSERT_TRUE(answer);
    const json deal = json::parse(answer->body);
    EXPECT_EQ(deal["deal"], Today());
    const double clock = deal["clock"].get<double>();
    EXPECT_NE(static_cast<std::int64_t>(clock * 1e6 + 0.5), OpenDealClockOf(Today()));
    if (first) {
      EXPECT_EQ(clock, *first);
    }
    first = clock;
    // The README's example is this answer, byte for byte, but for its date and clock.
    const std::string readme = FileBytes(PATHLOOM_SOURCE_DIR "/README.md");
    std::smatch example;
    ASSERT_TRUE(std::regex_search(readme, example, std::regex(R"re(curl http://127\.0\.0\.1:8080/api/deal +# (\{.*\}))re")));
    std::smatch parts;
    ASSERT_TRUE(std::regex_search(example[1].first, example[1].second, parts,
                                  std::regex(R"re((\d{4}-\d\d-\d\d)[^0-9]*([0-9.]+)|([0-9.]+)[^0-9]*(\d{4}-\d\d-\d\d))re")));
    const std::string exampleDate = parts[1].matched ? parts[1].str() : parts[4].str();
    const std::string exampleClock = parts[2].matched ? parts[2].str() : parts[3].str();
    std::string shown = std::regex_replace(answer->body, std::regex(R"(\d{4}-\d\d-\d\d)"), exampleDate);
    shown = std::regex_replace(shown, std::regex(R"([0-9]+\.[0-9]+)"), exampleClock);
    EXPECT_EQ(shown, example[1].str());
  }
  Hall fixed({}, 1234.5);
  EXPECT_EQ(fixed.Get("/api/deal"), (json{{"deal", Today()}, {"clock", 1234.5}}));
}

// Tomorrow's deal, worked out with the database's own secret, is not taken today.
TEST(HallOfFameDeal, ASessionOfADayNotYetBegunIsRefused) {
  TempFolder folder;
  ServerProcess server(folder.path().string(), {"--rate-limit", "0"});
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder.path() / "hall-of-fame.sqlite").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* row = nullptr;
  sqlite3_prepare_v2(db, "SELECT secret, old_deals_until FROM deal_secret", -1, &row, nullptr);
  ASSERT_EQ(sqlite3_step(row), SQLITE_ROW);
  const DealSecret secret{reinterpret_cast<const char*>(sqlite3_column_text(row, 0)),
                          reinterpret_cast<const char*>(sqlite3_column_text(row, 1))};
  sqlite3_finalize(row);
  sqlite3_close(db);
  EXPECT_EQ(secret.Key.size(), 64u);
  EXPECT_EQ(secret.OldDealsUntil, "");  // a new database never dealt the open deals
  httplib::Client client("127.0.0.1", server.Port());
  const std::time_t now = std::time(nullptr);
  for (const auto& [daysAhead, status] : {std::pair{0, 200}, std::pair{-1, 200}, std::pair{1, 422}}) {
    const double clock = static_cast<double>(DealClockOf(secret, UtcDate(now + daysAhead * 86400))) / 1e6;
    const auto answer = client.Post("/api/sessions", SessionHeader(clock) + "wait 1\n", "text/plain");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, status) << daysAhead << ": " << answer->body;
  }
}

// The plain form keeps the keys at their times and nothing else, so that the same keys sent
// with other comments, line ends, typed texts or snapshots are one session.
TEST(SubmittedSession, ThePlainFormKeepsTheKeysAtTheirTimesAndNothingElse) {
  const std::string plain = "clock 100.500000\nwait 1.000000\nkey a\nkey b\nwait 0.250000\nkey SPACE\n"
                            "wait 2.000000\n";
  const std::string sent[] = {
      "clock 100.5\n# pathloom 1.0\nwait 1\ntype ab\nwait .25\nkey SPACE\nwait 2\n",
      "\xEF\xBB\xBF# recorded\r\nclock 100.500\r\n# pathloom 1.0\r\n\r\nwait 0.5\nwait 0.5\nkey a\n"
      "shot a.png\nkey b\nwait 0.25\n  # a note\nstate s.txt\ntype  \nwait 2\n",
  };
  for (const std::string& text : sent) {
    const auto read = ReadSubmittedSession(text, "1.0");
    ASSERT_TRUE(std::holds_alternative<SubmittedSession>(read)) << std::get<SessionRefusal>(read).Message;
    const SubmittedSession& session = std::get<SubmittedSession>(read);
    EXPECT_EQ(session.Script, plain);
    EXPECT_EQ(session.ClockMicros, 100500000);
    EXPECT_EQ(session.GameMicros, 3250000);
    EXPECT_EQ(session.Version, "1.0");
  }
  const struct {
    std::string text;
    int status;
    std::string message;
  } refused[] = {
      {"wait 1\n", 400, "the session does not start with its clock line"},
      {"clock 5\nwait 1\n# pathloom 1.0\n", 400,
       "the line after the clock line does not name the game version (# pathloom VERSION)"},
      {"clock 5\n# pathloom 2.0\n", 422, "recorded by version 2.0, this server takes sessions of version 1.0"},
      {"clock 5\n# pathloom 1.0\nkey NOPE\n", 400, "script line 3: key needs one printable character or a key name"},
      {"clock 5\n# pathloom 1.0\nwait 7200.000001\n", 422, "the session runs longer than 7200 seconds of game time"},
  };
  for (const auto& c : refused) {
    const auto read = ReadSubmittedSession(c.text, "1.0");
    ASSERT_TRUE(std::holds_alternative<SessionRefusal>(read)) << c.text;
    EXPECT_EQ(std::get<SessionRefusal>(read).Status, c.status) << c.text;
    EXPECT_TRUE(std::get<SessionRefusal>(read).Message.starts_with(c.message)) << std::get<SessionRefusal>(read).Message;
  }
}

TEST(HallOfFameSessions, AWonSessionIsTakenWithItsReplaysScoreAndStoredOnce) {
  Hall hall;
  const WonSession won = MakeWonSession("Ada");
  const auto [status, answer] = hall.Send(won.Text);
  ASSERT_EQ(status, 200) << answer << hall.server.Errors();
  // Each answer counts the entries of the deal's table, the "of N" of a place.
  EXPECT_EQ(answer, (json{{"entries", {Entry(1, won.Score, "Ada")}}, {"count", 1}}));
  // The same session again, its line ends and comments changed: the same answer, stored once.
  std::string again = "# sent again\r\n" + won.Text;
  for (std::size_t at = again.find('\n', 20); at != std::string::npos; at = again.find('\n', at + 2)) {
    again.replace(at, 1, "\r\n");
  }
  EXPECT_EQ(hall.Send(again), std::make_pair(200, answer));
  // A better one takes the first place; an equal one goes below the earlier.
  const auto [second, secondAnswer] = hall.Send(MakeWonSession("Bo", 1).Text);
  EXPECT_EQ(second, 200);
  EXPECT_EQ(secondAnswer, (json{{"entries", {Entry(2, won.Score, "Bo")}}, {"count", 2}}));
  const json top = {{"deal", Today()},
                    {"entries", {Entry(1, won.Score, "Ada"), Entry(2, won.Score, "Bo")}},
                    {"count", 2}};
  EXPECT_EQ(hall.Get("/api/top"), top);
  EXPECT_EQ(hall.Get("/api/top?deal=" + Today() + "&n=100"), top);
  EXPECT_EQ(hall.Get("/api/top?deal=all&n=1"),
            (json{{"deal", "all"}, {"entries", {Entry(1, won.Score, "Ada")}}, {"count", 2}}));
  EXPECT_EQ(hall.Get("/api/top?deal=2000-01-01"),
            (json{{"deal", "2000-01-01"}, {"entries", json::array()}, {"count", 0}}));
  const std::string listed = hall.Listed();
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 2) << listed;
  EXPECT_NE(listed.find(" " + Today() + " 1 " + std::to_string(won.Score) + " Ada\n"), std::string::npos)
      << listed;
}

// A session sent after a win and again, played on, after another: each win stands in the table
// once, in either order of sending, and the answers give each session's wins with their places.
TEST(HallOfFameSessions, ALongerSessionAddsOnlyTheWinsNotSentBefore) {
  const TwoWins wins = MakeTwoWinSession("Ada", "Bo");
  const bool firstAhead = wins.FirstScore >= wins.SecondScore;
  const json ada = Entry(firstAhead ? 1 : 2, wins.FirstScore, "Ada");
  const json both = {{"entries", {ada, Entry(firstAhead ? 2 : 1, wins.SecondScore, "Bo")}},
                     {"count", 2}};
  for (const bool shortFirst : {true, false}) {
    Hall hall({}, wins.Clock);
    if (shortFirst) {
      EXPECT_EQ(hall.Send(wins.First),
                std::make_pair(200, json{{"entries", {Entry(1, wins.FirstScore, "Ada")}}, {"count", 1}}));
    }
    EXPECT_EQ(hall.Send(wins.Both), std::make_pair(200, both)) << hall.server.Errors();
    EXPECT_EQ(hall.Send(wins.First), std::make_pair(200, json{{"entries", {ada}}, {"count", 2}}));
    EXPECT_EQ(hall.Send(wins.Both), std::make_pair(200, both));
    const std::string listed = hall.Listed();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 2) << listed;
  }
}

TEST(HallOfFameSessions, ForgedSessionsAreRefusedOrTakeNothing) {
  Hall hall;
  const WonSession won = MakeWonSession("Ada");
  // Edited after recording: one turn of a tile left out, so the route breaks and the walk loses.
  std::string edited = won.Text;
  const std::size_t turn = edited.find("key ENTER\n", edited.find("key x\n") - 400);
  edited.erase(turn, 10);
  std::string otherVersion = won.Text;
  otherVersion.replace(otherVersion.find("# pathloom "), 13, "# pathloom 0.");
  const struct {
    const char* what;
    std::string session;
    int status;
  } cases[] = {
      {"a lost play with a name typed at the end", LostSessionTypingAName(won.Clock, "Cheat"), 200},
      {"a session edited after recording", edited, 200},
      {"another deal's clock", SessionHeader(won.Clock + 1) + won.Text.substr(won.Text.find("wait")), 422},
      {"another version", otherVersion, 422},
      {"no version line", won.Text.substr(0, won.Text.find('\n') + 1) + won.Text.substr(won.Text.find("wait")), 400},
      {"no clock line", won.Text.substr(won.Text.find("wait")), 400},
      {"longer than two hours", won.Text + "wait 7200\n", 422},
  };
  for (const auto& c : cases) {
    const auto [status, answer] = hall.Send(c.session);
    EXPECT_EQ(status, c.status) << c.what << ": " << answer;
    if (status == 200) {
      EXPECT_EQ(answer, (json{{"entries", json::array()}, {"count", 0}})) << c.what;
    } else {
      EXPECT_TRUE(answer["error"].is_string()) << c.what << ": " << answer;
    }
  }
  EXPECT_EQ(hall.Listed(), "");
}

TEST(HallOfFameSessions, BadInputIsRefusedAndOddNamesAreKeptAsTypedAndEscaped) {
  Hall hall({"--request-timeout", "1"});
  const WonSession won = MakeWonSession("Ada");
  std::string binary(4000, '\0');
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7919 % 256);
  std::string control = won.Text;
  control.replace(control.find("type A"), 6, "type \x01");
  const struct {
    const char* what;
    std::string session;
    int status;
  } cases[] = {
      {"binary", binary, 400},
      {"over 256 KB", won.Text + std::string(256 * 1024, '#'), 413},
      {"a name with a byte outside 32-126", control, 400},
      {"text that is not a script", "{\"score\": 99990, \"name\": \"me\"}", 400},
  };
  for (const auto& c : cases) {
    const auto [status, answer] = hall.Send(c.session);
    EXPECT_EQ(status, c.status) << c.what << ": " << answer;
    EXPECT_TRUE(answer["error"].is_string()) << c.what << ": " << answer;
  }
  // A body sent a few bytes at a time is cut off at the request's time.
  const std::string head = "POST /api/sessions HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: " +
                           std::to_string(won.Text.size()) + "\r\n\r\n";
  std::vector<std::string> pieces = {head};
  for (std::size_t at = 0; at < 40; at += 4) pieces.push_back(won.Text.substr(at, 4));
  const std::string slow = RawExchange(hall.server.Port(), pieces, 0.2, 4);
  EXPECT_TRUE(slow.starts_with("HTTP/1.1 408")) << slow;
  // So are headers sent slowly, and headers too large are refused.
  const std::string trickle = RawExchange(hall.server.Port(), {"GET /api/deal HTTP/1.1\r\n", "X-A: 1\r\n",
                                          "X-B: 1\r\n", "X-C: 1\r\n", "X-D: 1\r\n", "X-E: 1\r\n", "X-F: 1\r\n"}, 0.3, 4);
  EXPECT_FALSE(trickle.starts_with("HTTP/1.1 200")) << trickle;
  std::string huge = "GET /api/deal HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
  for (int i = 0; i < 40; ++i) huge += "X-Padding-" + std::to_string(i) + ": " + std::string(1000, 'a') + "\r\n";
  const std::string refused = RawExchange(hall.server.Port(), {huge + "\r\n"});
  EXPECT_TRUE(refused.starts_with("HTTP/1.1 431")) << refused.substr(0, 200);
  const std::string longLine = RawExchange(
      hall.server.Port(), {"GET /api/deal HTTP/1.1\r\nX-Long: " + std::string(100000, 'a') + "\r\n\r\n"});
  EXPECT_FALSE(longLine.starts_with("HTTP/1.1 200")) << longLine.substr(0, 200);
  EXPECT_EQ(hall.Listed(), "");

  // Names that look like SQL or HTML are names: kept as typed, escaped on the page.
  // ("&" cannot be typed: the game's text drawing takes it for an underline.)
  const std::vector<std::string> names = {"x');DROP--", "<i>\"'</i>", "a\\ %_*"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const auto [status, answer] = hall.Send(MakeWonSession(name, static_cast<int>(i)).Text);
    EXPECT_EQ(status, 200) << name << ": " << answer;
    EXPECT_EQ(answer["entries"][0]["name"], name);
  }
  const json top = hall.Get("/api/top");
  ASSERT_EQ(top["entries"].size(), names.size()) << top;
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(top["entries"][i]["name"], names[i]);
  const auto page = hall.client.Get("/hall-of-fame");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(page->body.find("<td>x&#39;);DROP--</td>"), std::string::npos) << page->body;
  EXPECT_NE(page->body.find("<td>&lt;i&gt;&quot;&#39;&lt;/i&gt;</td>"), std::string::npos) << page->body;
  EXPECT_EQ(page->body.find("<i>"), std::string::npos);
  EXPECT_EQ(MarkupEscaped("a&b<c>\"d'"), "a&amp;b&lt;c&gt;&quot;d&#39;");
}

TEST(HallOfFameSessions, TheTableQueryIsChecked) {
  Hall hall;
  for (const char* query : {"?n=0", "?n=101", "?n=ten", "?n=", "?deal=2026-02-30", "?deal=today",
                            "?deal=2026-12-25%00"}) {
    const auto answer = hall.client.Get((std::string("/api/top") + query).c_str());
    ASSERT_TRUE(answer) << query;
    EXPECT_EQ(answer->status, 400) << query;
    EXPECT_TRUE(json::parse(answer->body)["error"].is_string()) << query;
  }
  EXPECT_EQ(hall.client.Get("/hall-of-fame?n=1000")->status, 400);
  EXPECT_EQ(hall.client.Get("/no-such-page")->status, 404);
  EXPECT_EQ(hall.client.Delete("/api/sessions")->status, 404);
}

TEST(HallOfFameSessions, OneAddressMaySendSoManySessionsAMinute) {
  TempFolder folder;
  const WonSession won = MakeWonSession("Ada");
  ServerProcess server(folder.path().string(), {"--deal-clock", std::to_string(won.Clock), "--rate-limit", "2"});
  httplib::Client client("127.0.0.1", server.Port());
  const std::string lost = LostSessionTypingAName(won.Clock, "x");
  EXPECT_EQ(client.Post("/api/sessions", lost, "text/plain")->status, 200);
  EXPECT_EQ(client.Post("/api/sessions", lost, "text/plain")->status, 200);
  const auto refused = client.Post("/api/sessions", won.Text, "text/plain");
  EXPECT_EQ(refused->status, 429);
  EXPECT_TRUE(json::parse(refused->body)["error"].is_string());
  EXPECT_EQ(client.Get("/api/deal")->status, 200);  // the tables stay open
}

TEST(HallOfFameSessions, AnAddressesBucketRefillsOverAMinute) {
  RateLimit limit(2);
  const auto start = RateLimit::Clock::now();
  EXPECT_TRUE(limit.Take("192.0.2.1", start));
  EXPECT_TRUE(limit.Take("192.0.2.1", start));
  EXPECT_FALSE(limit.Take("192.0.2.1", start));
  EXPECT_TRUE(limit.Take("192.0.2.2", start));  // another address has its own bucket
  EXPECT_TRUE(limit.Take("192.0.2.1", start + std::chrono::seconds(30)));
  EXPECT_FALSE(limit.Take("192.0.2.1", start + std::chrono::seconds(31)));
  EXPECT_TRUE(limit.Take("192.0.2.1", start + std::chrono::minutes(10)));
  EXPECT_TRUE(limit.Take("192.0.2.1", start + std::chrono::minutes(10)));
  EXPECT_FALSE(limit.Take("192.0.2.1", start + std::chrono::minutes(10)));  // the bucket holds two
  RateLimit off(0);
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(off.Take("192.0.2.1", start));
}

TEST(HallOfFameServer, TheBrowserBuildIsServedAndNothingOutsideIt) {
  TempFolder outside;
  outside.Write("secret.txt", "not for the web");
  outside.Write("web/index.html", "<p>the game</p>");
  outside.Write("web/pathloom.wasm", "\0asm");
  WriteWebList(outside.path() / "web", {"index.html"});
  Hall hall({"--web", (outside.path() / "web").string()});
  const auto index = hall.client.Get("/");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
  EXPECT_EQ(index->body, "<p>the game</p>");
  EXPECT_EQ(hall.client.Get("/pathloom.wasm")->get_header_value("Content-Type"), "application/wasm");
  // The page learns from a HEAD of itself that this server keeps the hall of fame.
  const auto head = hall.client.Head("/");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->get_header_value("X-Pathloom-Hall-Of-Fame"), "1");
  for (const char* path : {"/../secret.txt", "/%2e%2e/secret.txt", "/web/../../secret.txt", "/..%2fsecret.txt"}) {
    const std::string answer = RawExchange(hall.server.Port(),
        {std::string("GET ") + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"});
    EXPECT_EQ(answer.find("not for the web"), std::string::npos) << path;
    EXPECT_FALSE(answer.starts_with("HTTP/1.1 200")) << path << ": " << answer.substr(0, 100);
  }
}

// A file of the first schema is brought up to date at start: its entry keeps its place, and its
// session sent again adds nothing.
TEST(HallOfFameServer, AnOldDatabaseIsMigratedAndKeepsItsEntries) {
  TempFolder folder;
  const WonSession won = MakeWonSession("Ada");
  const auto plain = std::get<SubmittedSession>(ReadSubmittedSession(won.Text, "1.0"));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder.path() / "hall-of-fame.sqlite").c_str(), &db), SQLITE_OK);
  const std::string old =
      SchemaSteps("sqlite").front().Sql +
      "CREATE TABLE schema_version (version INTEGER NOT NULL); INSERT INTO schema_version VALUES (1);"
      "INSERT INTO sessions (hash, deal, script) VALUES ('" + Sha256Hex(plain.Script) + "', '" +
      Today() + "', '" + plain.Script + "');"
      "INSERT INTO entries (session_id, ordinal, deal, score, name, scenario_number, character_number, "
      "countdown_seconds) VALUES (1, 1, '" + Today() + "', " + std::to_string(won.Score) + ", 'Ada', 1, 1, 30);";
  EXPECT_EQ(sqlite3_exec(db, old.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
  {
    ServerProcess server(folder.path().string(), HallArguments(won.Clock, {}));
    httplib::Client client("127.0.0.1", server.Port());
    const auto again = client.Post("/api/sessions", won.Text, "text/plain");
    ASSERT_TRUE(again);
    EXPECT_EQ(WithoutIds(json::parse(again->body)),
              (json{{"entries", {Entry(1, won.Score, "Ada")}}, {"count", 1}}))
        << server.Errors();
    const auto added = client.Post("/api/sessions", MakeWonSession("Bo").Text, "text/plain");
    ASSERT_TRUE(added);
    EXPECT_EQ(WithoutIds(json::parse(added->body)),
              (json{{"entries", {Entry(2, won.Score, "Bo")}}, {"count", 2}}));
  }
  // The database dealt the open deals before it had a secret: today's deal stays as it was.
  {
    ServerProcess dealing(folder.path().string(), {});
    httplib::Client client("127.0.0.1", dealing.Port());
    const json deal = json::parse(client.Get("/api/deal")->body);
    EXPECT_EQ(static_cast<std::int64_t>(deal["clock"].get<double>() * 1e6 + 0.5), OpenDealClockOf(Today()));
  }
  ASSERT_EQ(sqlite3_open((folder.path() / "hall-of-fame.sqlite").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* version = nullptr;
  sqlite3_prepare_v2(db, "SELECT MAX(version) FROM schema_version", -1, &version, nullptr);
  ASSERT_EQ(sqlite3_step(version), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(version, 0), SchemaSteps("sqlite").back().Version);
  sqlite3_finalize(version);
  sqlite3_close(db);
}

TEST(HallOfFameServer, AnEntryIsRemovedOnTheCommandLineAndNotOverHttp) {
  Hall hall;
  ASSERT_EQ(hall.Send(MakeWonSession("Ada").Text).first, 200);
  ASSERT_EQ(hall.Send(MakeWonSession("Bo", 1).Text).first, 200);
  EXPECT_EQ(hall.client.Delete("/api/top")->status, 404);
  const std::string listed = hall.Listed();
  const std::string id = listed.substr(0, listed.find(' '));
  const ServerRun removed = RunServerCommand(hall.folder.path().string(), "--remove-entry " + id);
  EXPECT_EQ(removed.status, 0) << removed.err;
  const json top = hall.Get("/api/top");
  ASSERT_EQ(top["entries"].size(), 1u);
  EXPECT_EQ(top["entries"][0]["name"], "Bo");
  EXPECT_EQ(top["entries"][0]["place"], 1);
  // The session sent again stays without the removed entry.
  EXPECT_EQ(hall.Send(MakeWonSession("Ada").Text).second,
            (json{{"entries", json::array()}, {"count", 1}}));
  const ServerRun again = RunServerCommand(hall.folder.path().string(), "--remove-entry " + id);
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "pathloom-server: no entry " + id + "\n");
  EXPECT_EQ(RunServerCommand(hall.folder.path().string(), "--list 2026-99-01").status, 2);
  EXPECT_EQ(RunServerCommand(hall.folder.path().string(), "--listen nowhere").status, 2);
  EXPECT_EQ(RunServerCommand(hall.folder.path().string(), "--deal-clock 86400").status, 2);
  const std::string taken = "127.0.0.1:" + std::to_string(hall.server.Port());
  const ServerRun busy = RunServerCommand(hall.folder.path().string(), "--listen " + taken);
  EXPECT_EQ(busy.status, 1);
  EXPECT_EQ(busy.err, "pathloom-server: " + taken + ": cannot listen there (Address already in use)\n");
  const ServerRun noWeb = RunServerCommand(hall.folder.path().string(), "--web /nonexistent/web --listen 127.0.0.1:0");
  EXPECT_EQ(noWeb.status, 1);
  EXPECT_EQ(noWeb.err, "pathloom-server: --web /nonexistent/web: no such folder (No such file or directory)\n");
}
