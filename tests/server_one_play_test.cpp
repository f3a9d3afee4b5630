// One play, one place, run for real: an entry is keyed by the play (its deal and its keys up to
// the end of its walk), so that variants of one recording after the walk are one entry whatever
// name is typed; a deal's table keeps one entry a name, its best; and the duplicates of a
// database stored before are hidden, not deleted, when it is migrated (SQLite and PostgreSQL).
#include <gtest/gtest.h>
#include <httplib.h>

#include <ctime>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "postgres_cluster.h"
#include "server/deal.h"
#include "server/schema.h"
#include "server_process.h"
#include "sqlite_hall.h"
#include "temp_folder.h"
#include "won_session.h"

namespace {

using nlohmann::json;

// A server on a fresh SQLite file dealing the clock.
struct Table : SqliteHall {
  explicit Table(double clock, const std::vector<std::string>& database = {}) : SqliteHall(clock, database) {}
  // The answer to a session: status and entries.
  std::pair<int, json> Send(const std::string& session) {
    const auto answer = client.Post("/api/sessions", session, "text/plain");
    if (!answer) return {0, json()};
    return {answer->status, json::parse(answer->body, nullptr, false)["entries"]};
  }
  // Today's table as (name, score) pairs, best first.
  std::vector<std::pair<std::string, int>> Standing() {
    std::vector<std::pair<std::string, int>> rows;
    const json table = json::parse(client.Get("/api/top?n=100")->body);
    for (const json& entry : table["entries"]) {
      rows.emplace_back(entry["name"].get<std::string>(), entry["score"].get<int>());
    }
    return rows;
  }
};

// The text with its last `from` replaced by `to`.
std::string ReplaceLast(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.rfind(from);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no " << from;
    return text;
  }
  return text.replace(at, from.size(), to);
}

std::string Today() { return UtcDate(std::time(nullptr)); }

// The entries a database of the first schema holds: Ada twice (the second better), Bo once.
std::string FirstSchemaWithDuplicates(const std::string& dialect) {
  const std::string today = Today();
  std::string sql = SchemaSteps(dialect).front().Sql +
                    "CREATE TABLE schema_version (version INTEGER NOT NULL); INSERT INTO schema_version VALUES (1);"
                    "INSERT INTO sessions (hash, deal, script) VALUES ('old', '" + today + "', 'clock 1.000000');";
  const struct {
    int ordinal;
    int score;
    const char* name;
  } rows[] = {{1, 100, "Ada"}, {2, 120, "Ada"}, {3, 90, "Bo"}, {4, 120, "Ada"}};
  for (const auto& row : rows) {
    sql += "INSERT INTO entries (session_id, ordinal, deal, score, name, scenario_number, character_number, "
           "countdown_seconds) VALUES (1, " + std::to_string(row.ordinal) + ", '" + today + "', " +
           std::to_string(row.score) + ", '" + row.name + "', 1, 1, 30);";
  }
  return sql;
}

// What a store answers to a run of sessions on two deals (ties of one score, two scores and a
// name that betters itself), and after an entry is removed: each answer's places, scores, names
// and count, the entries' ids left out (they are random). database gives the --database
// arguments of each deal's table, none for a SQLite file in the server's folder.
std::vector<std::string> PlacesTold(const std::function<std::vector<std::string>(const char*)>& database) {
  std::vector<std::string> told;
  const auto tell = [&told](Table& table, const std::string& session) {
    const auto answer = table.client.Post("/api/sessions", session, "text/plain");
    json body = json::parse(answer ? answer->body : "{}", nullptr, false);
    for (json& entry : body["entries"]) entry.erase("session");
    told.push_back(std::to_string(answer ? answer->status : 0) + " " + body.dump());
  };
  // The command line's start naming a table's database, and the table's listing.
  const auto prefixOf = [](const std::vector<std::string>& options) {
    return options.empty() ? std::string() : "--database '" + options[1] + "' ";
  };
  const auto list = [](Table& table, const std::string& prefix) {
    return RunServerCommand(table.folder.path().string(), prefix + "--list all").out;
  };
  // Removes the entry whose line of the table's listing starts at `line`.
  const auto remove = [](Table& table, const std::string& prefix, const std::string& listed, std::size_t line) {
    EXPECT_EQ(RunServerCommand(table.folder.path().string(),
                               prefix + "--remove-entry " + listed.substr(line, listed.find(' ', line) - line))
                  .status, 0) << listed;
  };
  const WonSession ada = MakeWonSession("Ada");
  const std::string bo = MakeWonSession("Bo", 1).Text;
  const std::string cy = MakeWonSession("Cy", 2).Text;
  const std::vector<std::string> tied = database("tied");
  Table ties(ada.Clock, tied);
  for (const std::string& session : {ada.Text, bo, cy, bo}) tell(ties, session);
  // Bo's entry, the second listed of three tied, goes: Cy moves up.
  const std::string listed = list(ties, prefixOf(tied));
  remove(ties, prefixOf(tied), listed, listed.find('\n') + 1);
  for (const std::string& session : {cy, ada.Text}) tell(ties, session);
  const TwoWins di = MakeTwoWinSession("Di", "Di");
  const TwoWins ed = MakeTwoWinSession("Ed", "Fa");
  const std::vector<std::string> scored = database("scores");
  Table scores(di.Clock, scored);
  for (const std::string& session : {di.First, ed.First, di.Both, ed.Both}) tell(scores, session);
  // The entry Di stands with goes, its other win staying hidden: Di's wins are told with none.
  const std::string standing = list(scores, prefixOf(scored));
  remove(scores, prefixOf(scored), standing, standing.rfind('\n', standing.find(" Di\n")) + 1);
  tell(scores, di.Both);
  return told;
}

}  // namespace

// Variants of one won recording after its walk (a wait moved by a microsecond, an extra key at
// the name's ENTER, the recording cut while the name was half typed), sent under other names,
// stand as the one entry the play took first.
TEST(OnePlay, VariantsOfOnePlayAreOneEntryWhateverNameIsTyped) {
  const WonSession ada = MakeWonSession("Ada");
  const std::string bo = MakeWonSession("Bo").Text;
  const std::string cut = bo.substr(0, bo.find("key ESC\n", bo.rfind("type B")));
  const struct {
    const char* what;
    std::string session;
  } variants[] = {
      {"a wait moved by a microsecond", ReplaceLast(bo, "wait 1.000000\n", "wait 1.000001\n")},
      {"an extra key at the name's ENTER", ReplaceLast(bo, "key ENTER\n", "key ENTER\nkey SPACE\n")},
      {"cut while the name was half typed", cut},
  };
  Table table(ada.Clock);
  const auto [status, first] = table.Send(ada.Text);
  ASSERT_EQ(status, 200) << table.server.Errors();
  ASSERT_EQ(first.size(), 1u);
  for (const auto& variant : variants) {
    const auto [sentStatus, entries] = table.Send(variant.session);
    EXPECT_EQ(sentStatus, 200) << variant.what;
    // The play's entry is Ada's; a recording cut before the name was taken took none.
    EXPECT_TRUE(entries == json::array() || entries == first) << variant.what << ": " << entries;
  }
  EXPECT_EQ(table.Standing(), (std::vector<std::pair<std::string, int>>{{"Ada", ada.Score}}));
  // Another play of the board (the menu's keys before it differ) is another entry.
  EXPECT_EQ(table.Send(MakeWonSession("Bo", 1).Text).second.size(), 1u);
  EXPECT_EQ(table.Standing().size(), 2u);
}

// A name stands once in a deal's table, with its best; a later equal score leaves the earlier.
TEST(OnePlay, ADaysTableKeepsOneEntryANameItsBest) {
  const TwoWins wins = MakeTwoWinSession("Ada", "Ada");
  Table table(wins.Clock);
  const auto [status, both] = table.Send(wins.Both);
  ASSERT_EQ(status, 200) << table.server.Errors();
  const int best = std::max(wins.FirstScore, wins.SecondScore);
  EXPECT_EQ(table.Standing(), (std::vector<std::pair<std::string, int>>{{"Ada", best}}));
  // Both wins of the session answer with the entry the name stands with.
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0], both[1]);
  EXPECT_EQ(both[0]["score"], best);
  EXPECT_EQ(both[0]["place"], 1);
  const WonSession again = MakeWonSession("Ada", 3);
  Table equal(again.Clock);
  const auto [firstStatus, firstEntries] = equal.Send(MakeWonSession("Ada", 2).Text);
  ASSERT_EQ(firstStatus, 200);
  EXPECT_EQ(equal.Send(again.Text).second, firstEntries);
  EXPECT_EQ(equal.Send(MakeWonSession("Bo", 4).Text).second[0]["place"], 2);
  EXPECT_EQ(equal.Standing(),
            (std::vector<std::pair<std::string, int>>{{"Ada", again.Score}, {"Bo", again.Score}}));
}

// A database stored before keeps every entry: of one name's in one deal the best (the earliest
// on equal scores) stands and the others are hidden.
TEST(OnePlay, DuplicatesStoredBeforeAreHiddenNotDeleted) {
  const WonSession won = MakeWonSession("Cy");
  {
    TempFolder folder;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder.path() / "old.sqlite").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, FirstSchemaWithDuplicates("sqlite").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ServerProcess server(folder.path().string(), HallArguments(won.Clock, {"--database", "old.sqlite"}));
    httplib::Client client("127.0.0.1", server.Port());
    const json top = json::parse(client.Get("/api/top")->body)["entries"];
    ASSERT_EQ(top.size(), 2u) << top;
    EXPECT_EQ(top[0]["name"], "Ada");
    EXPECT_EQ(top[0]["score"], 120);
    EXPECT_EQ(top[1]["name"], "Bo");
    const ServerRun listed = RunServerCommand(folder.path().string(), "--database old.sqlite --list all");
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 2) << listed.out;
    EXPECT_NE(listed.out.find("2 " + Today() + " 1 120 Ada\n"), std::string::npos) << listed.out;
  }
  PostgresCluster cluster;
  cluster.Query(FirstSchemaWithDuplicates("postgresql"));
  TempFolder folder;
  ServerProcess server(folder.path().string(), HallArguments(won.Clock, {"--database", cluster.Uri()}));
  EXPECT_EQ(cluster.Query("SELECT ordinal, hidden FROM entries ORDER BY ordinal"), "1|1\n2|0\n3|0\n4|1\n");
  // The counts the places are taken from hold the shown entries.
  EXPECT_EQ(cluster.Query("SELECT score, shown FROM deal_scores ORDER BY score"), "90|1\n120|1\n");
}

// A PostgreSQL database keeps counts of its tables' entries for the places: they give every
// place and count a SQLite file gives, through ties, a name bettering itself and removals (one
// leaving a name no entry shown).
TEST(OnePlay, PostgresPlacesEveryEntryAsSqliteDoes) {
  PostgresCluster cluster;
  const std::vector<std::string> fromSqlite = PlacesTold([](const char*) { return std::vector<std::string>{}; });
  EXPECT_EQ(PlacesTold([&cluster](const char* name) {
              cluster.Query("CREATE DATABASE " + std::string(name));
              const std::string uri = cluster.Uri();
              return std::vector<std::string>{"--database", uri.substr(0, uri.rfind('/', uri.find('?')) + 1) +
                                                                name + uri.substr(uri.find('?'))};
            }),
            fromSqlite);
  EXPECT_EQ(fromSqlite.size(), 11u);
}
