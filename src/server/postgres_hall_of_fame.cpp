// The hall of fame in a PostgreSQL database (see postgres_hall_of_fame.h). Every value goes to
// the server as a parameter, never inside the text of a query.
#include "server/postgres_hall_of_fame.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <ctime>
#include <map>
#include <thread>

#include "server/placing_queries.h"
#include "server/random_bytes.h"
#include "server/schema.h"

namespace {

constexpr int kAttempts = 6;
constexpr auto kPause = std::chrono::milliseconds(500);
// The key of the lock the schema's migration holds, the same for every server.
constexpr char kMigrationLock[] = "SELECT pg_advisory_xact_lock(7036854775807)";
// The lock of the entries of one name ($2) in one deal's table ($1), held to the commit.
constexpr char kNameLockSql[] = "SELECT pg_advisory_xact_lock(hashtextextended($1 || chr(10) || $2, 0))";

// The entries of the wins of the session whose hash is $1, as placing_queries.h's
// kEntriesOfSessionSql gives them, each placed from deal_scores: the shown entries of its score
// and above, less the shown entries of its score stored after it. The entry a name stands with
// is looked up on its own, by name and deal: joined instead, a database whose entries have no
// statistics yet (a new one, until its first ANALYZE) had it found by reading every shown entry
// of the deal.
constexpr char kPlacedEntriesOfSessionSql[] =
    "SELECT b.id, b.deal, b.score, b.name, b.public_id, "
    "(SELECT COALESCE(SUM(c.shown), 0) FROM deal_scores c WHERE c.deal = b.deal AND c.score >= b.score) - "
    "(SELECT COUNT(*) FROM entries o WHERE o.deal = b.deal AND o.hidden = 0 AND o.score = b.score "
    "AND o.id > b.id) "
    "FROM sessions s JOIN session_wins w ON w.session_id = s.id "
    "JOIN entries e ON e.win_hash = w.win_hash "
    "JOIN entries b ON b.id = "
    "(SELECT n.id FROM entries n WHERE n.name = e.name AND n.deal = e.deal AND n.hidden = 0) "
    "WHERE s.hash = $1 ORDER BY w.ordinal";

// How many entries the deal $1's table shows, from deal_scores.
constexpr char kShownOfDealSql[] = "SELECT COALESCE(SUM(shown), 0) FROM deal_scores WHERE deal = $1";

// kInsertSessionWinSql, giving a row when kWinKnownSql would have found the win $3 stored by a
// session before (the query reads the table as it was before the insert).
constexpr char kInsertSessionWinKnownSql[] =
    "WITH known AS (SELECT 1 FROM session_wins WHERE win_hash = $3 LIMIT 1), "
    "stored AS (INSERT INTO session_wins (session_id, ordinal, win_hash) VALUES ($1, $2, $3)) "
    "SELECT 1 FROM known";

// kHideWorseSql, giving the score of each entry it hid.
constexpr char kHideWorseScoresSql[] =
    "UPDATE entries SET hidden = 1 WHERE deal = $1 AND name = $2 AND hidden = 0 AND score < $3 "
    "RETURNING score";

// kShowIfNoneShownSql, giving a row when it showed the entry.
constexpr char kShowIfNoneShownRowSql[] =
    "UPDATE entries SET hidden = 0 WHERE id = $1 AND NOT EXISTS "
    "(SELECT 1 FROM entries o WHERE o.deal = $2 AND o.name = $3 AND o.hidden = 0) RETURNING 1";

// Removes the entry whose row id is $1, giving its deal, score and whether it was hidden.
constexpr char kRemoveEntryShownSql[] = "DELETE FROM entries WHERE id = $1 RETURNING deal, score, hidden";

// Adds $3 to the count of shown entries of the score $2 in the deal $1, in the connection's
// stripe: only the stripes' sum is the count, so one stripe may go below 0 (an entry shown by
// one connection and hidden by another).
constexpr char kAddShownSql[] =
    "INSERT INTO deal_scores (deal, score, stripe, shown) VALUES ($1, $2, pg_backend_pid() % 16, $3) "
    "ON CONFLICT (deal, score, stripe) DO UPDATE SET shown = deal_scores.shown + EXCLUDED.shown";

// The changes a transaction makes to one deal's counts of shown entries, by score.
using ShownChanges = std::map<int, std::int64_t>;

// A result, cleared when it goes out of scope.
class Result {
 public:
  explicit Result(PGresult* result) : result_(result) {}
  ~Result() { PQclear(result_); }
  // The source is left with null, which PQclear ignores, so the PGresult is cleared once.
  Result(Result&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  PGresult* get() const { return result_; }
  int Rows() const { return PQntuples(result_); }
  std::string Text(int row, int column) const {
    return std::string(PQgetvalue(result_, row, column),
                       static_cast<std::size_t>(PQgetlength(result_, row, column)));
  }
  std::int64_t Integer(int row, int column) const { return std::stoll(Text(row, column)); }

 private:
  PGresult* result_;
};

// Thrown inside a piece of work when the connection broke, so that it is run again.
struct ConnectionBroke {
  std::string Message;
};

// The statements a session's answer runs, prepared once on each connection (named by their
// place here), so that PostgreSQL parses and plans none of them at each request.
constexpr const char* kPreparedStatements[] = {
    kSessionKnownSql,      kPlacedEntriesOfSessionSql, kShownOfDealSql,       kInsertSessionSql,
    kInsertSessionWinKnownSql, kNameLockSql,           kInsertEntrySql,       kHideWorseScoresSql,
    kShowIfNoneShownRowSql, kAddShownSql,              kVerdictSql,           kRememberVerdictSql,
    kTopOfDealSql,         kRecordingOfEntrySql};

// The name a statement is prepared under, or empty for one that is not prepared.
std::string PreparedName(const char* sql) {
  const auto* found = std::find(std::begin(kPreparedStatements), std::end(kPreparedStatements), sql);
  if (found == std::end(kPreparedStatements)) return {};
  return "s" + std::to_string(found - std::begin(kPreparedStatements));
}

// Throws for a result that is not a success, as a broken connection when it broke.
Result Checked(pg_conn* connection, Result result) {
  const ExecStatusType status = PQresultStatus(result.get());
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
  const std::string message = PQerrorMessage(connection);
  if (PQstatus(connection) != CONNECTION_OK) throw ConnectionBroke{message};
  throw StorageUnavailable("PostgreSQL: " + message);
}

// Prepares every statement of kPreparedStatements on the connection; throws on failure. Each
// is still planned for its values at each run: a plan made once, while the tables were small,
// would read a whole deal's entries for ever after.
void PrepareStatements(pg_conn* connection) {
  Checked(connection, Result(PQexec(connection, "SET plan_cache_mode = force_custom_plan")));
  for (const char* sql : kPreparedStatements) {
    Checked(connection, Result(PQprepare(connection, PreparedName(sql).c_str(), sql, 0, nullptr)));
  }
}

// Runs a query with text parameters, by its prepared name when it has one; throws on failure.
Result Run(pg_conn* connection, const char* sql, const std::vector<std::string>& parameters = {}) {
  std::vector<const char*> values;
  for (const std::string& parameter : parameters) values.push_back(parameter.c_str());
  const int count = static_cast<int>(values.size());
  const std::string name = PreparedName(sql);
  return Checked(connection,
                 Result(name.empty() ? PQexecParams(connection, sql, count, nullptr, values.data(), nullptr, nullptr, 0)
                                     : PQexecPrepared(connection, name.c_str(), count, values.data(), nullptr, nullptr, 0)));
}

// Rows of (id, deal, score, name, public_id) placed one after the other from 1.
std::vector<PlacedEntry> RankedRows(const Result& result) {
  std::vector<PlacedEntry> rows;
  for (int row = 0; row < result.Rows(); ++row) {
    PlacedEntry entry;
    entry.Id = result.Integer(row, 0);
    entry.Deal = result.Text(row, 1);
    entry.Score = static_cast<int>(result.Integer(row, 2));
    entry.Name = result.Text(row, 3);
    entry.Session = result.Text(row, 4);
    entry.Place = row + 1;
    rows.push_back(std::move(entry));
  }
  return rows;
}

// The entries of the stored session whose hash is given, with their places.
std::vector<PlacedEntry> PlacedEntries(pg_conn* connection, const std::string& hash) {
  const Result rows = Run(connection, kPlacedEntriesOfSessionSql, {hash});
  std::vector<PlacedEntry> entries = RankedRows(rows);
  for (int row = 0; row < rows.Rows(); ++row) {
    entries[static_cast<std::size_t>(row)].Place = static_cast<int>(rows.Integer(row, 5));
  }
  return entries;
}

std::optional<std::vector<PlacedEntry>> EntriesOfSession(pg_conn* connection, const std::string& hash) {
  const Result known = Run(connection, kSessionKnownSql, {hash});
  if (known.Rows() == 0) return std::nullopt;
  return PlacedEntries(connection, hash);
}

// Applies a transaction's changes to the deal's counts of shown entries, the lowest score
// first: every transaction takes those rows' locks last and in one order, so none waits for
// another that waits for it.
void ApplyShownChanges(pg_conn* connection, const std::string& deal, const ShownChanges& changes) {
  for (const auto& [score, change] : changes) {
    if (change != 0) Run(connection, kAddShownSql, {deal, std::to_string(score), std::to_string(change)});
  }
}

// Stores one win as the ordinal-th of the session's row, in its transaction: its key, and its
// entry unless the key is known, shown when it is its name's best in the deal's table, with
// what that changes in the deal's counts added to changes. The name's lock (one a deal and
// name, for every server on the database, held to the commit) lets one server at a time sort
// out which entry the name stands with.
void StoreWin(pg_conn* connection, const std::string& session, const std::string& ordinal,
              const std::string& deal, const StoredWin& win, ShownChanges& changes) {
  if (Run(connection, kInsertSessionWinKnownSql, {session, ordinal, win.Hash}).Rows() != 0) return;
  const WonEntry& won = win.Entry;
  Run(connection, kNameLockSql, {deal, won.Name});
  // Another server storing the same win at the same moment: the unique key keeps one.
  const Result entry = Run(connection, kInsertEntrySql,
                           {session, ordinal, deal, std::to_string(won.Score), won.Name,
                            std::to_string(won.Scenario), std::to_string(won.Character),
                            std::to_string(won.Countdown), win.Hash, RandomHex(16)});
  if (entry.Rows() == 0) return;
  const Result hidden = Run(connection, kHideWorseScoresSql, {deal, won.Name, std::to_string(won.Score)});
  for (int row = 0; row < hidden.Rows(); ++row) --changes[static_cast<int>(hidden.Integer(row, 0))];
  if (Run(connection, kShowIfNoneShownRowSql, {entry.Text(0, 0), deal, won.Name}).Rows() == 1) {
    ++changes[won.Score];
  }
}

}  // namespace

PostgresHallOfFame::PostgresHallOfFame(std::string connection, int connections)
    : connection_(std::move(connection)), unopened_(connections) {
  Migrate();
  migrated_ = true;
}

PostgresHallOfFame::~PostgresHallOfFame() {
  // Only idle connections are closed, so no call may still be holding one.
  for (pg_conn* connection : idle_) PQfinish(connection);
}

pg_conn* PostgresHallOfFame::Take() {
  std::unique_lock<std::mutex> lock(mutex_);
  returned_.wait(lock, [this] { return !idle_.empty() || unopened_ > 0; });
  if (!idle_.empty()) {
    pg_conn* connection = idle_.back();
    idle_.pop_back();
    return connection;
  }
  // The slot is claimed under the mutex but the connection opened outside it, so a slow server
  // does not hold up threads giving theirs back. A failed attempt still uses the slot; its handle
  // joins the pool and is reset later.
  --unopened_;
  lock.unlock();
  return PQconnectdb(connection_.c_str());
}

bool PostgresHallOfFame::IsPrepared(pg_conn* connection) {
  std::lock_guard<std::mutex> lock(mutex_);
  return prepared_.count(connection) > 0;
}

void PostgresHallOfFame::MarkPrepared(pg_conn* connection, bool prepared) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (prepared) {
    prepared_.insert(connection);
  } else {
    prepared_.erase(connection);
  }
}

void PostgresHallOfFame::Give(pg_conn* connection) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    idle_.push_back(connection);
  }
  returned_.notify_one();
}

template <typename Result>
Result PostgresHallOfFame::WithConnection(const std::function<Result(pg_conn*)>& work) {
  std::string message;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kPause);
    pg_conn* connection = Take();
    if (PQstatus(connection) != CONNECTION_OK) {
      PQreset(connection);
      MarkPrepared(connection, false);
    }
    if (PQstatus(connection) != CONNECTION_OK) {
      message = PQerrorMessage(connection);
      Give(connection);
      continue;
    }
    try {
      if (migrated_ && !IsPrepared(connection)) {
        PrepareStatements(connection);
        MarkPrepared(connection, true);
      }
      Result result = work(connection);
      Give(connection);
      return result;
    } catch (const ConnectionBroke& broke) {
      message = broke.Message;
      Give(connection);
    } catch (...) {
      // A failed transaction is rolled back, so that the connection can be used again.
      PQclear(PQexec(connection, "ROLLBACK"));
      Give(connection);
      throw;
    }
  }
  throw StorageUnavailable("PostgreSQL: " + message);
}

void PostgresHallOfFame::Migrate() {
  deals_ = WithConnection<DealSecret>([](pg_conn* connection) {
    Run(connection, "BEGIN");
    Run(connection, kMigrationLock);
    // A table kept from an earlier start is no news: without this PostgreSQL says so in a
    // notice, which the client library prints on standard error at every start.
    Run(connection, "SET LOCAL client_min_messages = warning");
    Run(connection, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    const std::int64_t version =
        Run(connection, "SELECT COALESCE(MAX(version), 0) FROM schema_version").Integer(0, 0);
    for (const SchemaStep& step : SchemaSteps("postgresql")) {
      if (step.Version <= version) continue;
      Result applied(PQexec(connection, step.Sql.c_str()));
      if (PQresultStatus(applied.get()) != PGRES_COMMAND_OK) {
        if (PQstatus(connection) != CONNECTION_OK) throw ConnectionBroke{PQerrorMessage(connection)};
        throw StorageUnavailable("PostgreSQL: " + step.Name + ": " + PQerrorMessage(connection));
      }
      Run(connection, "INSERT INTO schema_version (version) VALUES ($1)",
          {std::to_string(step.Version)});
    }
    // A database that had a schema before has dealt the open deals up to today.
    Run(connection, kMakeDealSecretSql,
        {RandomHex(32), version > 0 ? UtcDate(std::time(nullptr)) : std::string()});
    const Result secret = Run(connection, kDealSecretSql);
    if (secret.Rows() != 1) throw StorageUnavailable("PostgreSQL: the deals' secret is missing");
    DealSecret deals{secret.Text(0, 0), secret.Text(0, 1)};
    Run(connection, "COMMIT");
    return deals;
  });
}

std::optional<std::vector<PlacedEntry>> PostgresHallOfFame::EntriesOf(const std::string& hash) {
  return WithConnection<std::optional<std::vector<PlacedEntry>>>(
      [&hash](pg_conn* connection) { return EntriesOfSession(connection, hash); });
}

std::vector<PlacedEntry> PostgresHallOfFame::Store(const StoredSession& session) {
  return WithConnection<std::vector<PlacedEntry>>([&session](pg_conn* connection) {
    Run(connection, "BEGIN");
    const Result inserted =
        Run(connection, kInsertSessionSql, {session.Hash, session.Deal, session.Script});
    if (inserted.Rows() == 1) {
      const std::string id = inserted.Text(0, 0);
      int ordinal = 0;
      ShownChanges changes;
      for (const StoredWin& win : session.Wins) {
        StoreWin(connection, id, std::to_string(++ordinal), session.Deal, win, changes);
      }
      ApplyShownChanges(connection, session.Deal, changes);
    }
    Run(connection, "COMMIT");
    return PlacedEntries(connection, session.Hash);
  });
}

std::vector<PlacedEntry> PostgresHallOfFame::Top(const std::optional<std::string>& deal, int n) {
  return WithConnection<std::vector<PlacedEntry>>([&deal, n](pg_conn* connection) {
    if (deal) return RankedRows(Run(connection, kTopOfDealSql, {*deal, std::to_string(n)}));
    return RankedRows(Run(connection, kTopOfAllSql, {std::to_string(n)}));
  });
}

std::int64_t PostgresHallOfFame::CountOf(const std::optional<std::string>& deal) {
  return WithConnection<std::int64_t>([&deal](pg_conn* connection) {
    const Result count = deal ? Run(connection, kShownOfDealSql, {*deal})
                              : Run(connection, kCountOfAllSql, {});
    return count.Integer(0, 0);
  });
}

bool PostgresHallOfFame::Remove(std::int64_t id) {
  return WithConnection<bool>([id](pg_conn* connection) {
    Run(connection, "BEGIN");
    const Result removed = Run(connection, kRemoveEntryShownSql, {std::to_string(id)});
    if (removed.Rows() == 1 && removed.Integer(0, 2) == 0) {
      ApplyShownChanges(connection, removed.Text(0, 0), {{static_cast<int>(removed.Integer(0, 1)), -1}});
    }
    Run(connection, "COMMIT");
    return removed.Rows() == 1;
  });
}

std::optional<std::string> PostgresHallOfFame::RecordingOf(const std::string& session) {
  return WithConnection<std::optional<std::string>>(
      [&session](pg_conn* connection) -> std::optional<std::string> {
        const Result recording = Run(connection, kRecordingOfEntrySql, {session});
        if (recording.Rows() == 0) return std::nullopt;
        return recording.Text(0, 0);
      });
}

std::optional<Verdict> PostgresHallOfFame::VerdictOf(const std::string& hash) {
  return WithConnection<std::optional<Verdict>>([&hash](pg_conn* connection) -> std::optional<Verdict> {
    const Result verdict = Run(connection, kVerdictSql, {hash});
    if (verdict.Rows() == 0) return std::nullopt;
    return Verdict{verdict.Text(0, 0)};
  });
}

void PostgresHallOfFame::Remember(const std::string& hash, const Verdict& verdict) {
  WithConnection<bool>([&](pg_conn* connection) {
    Run(connection, kRememberVerdictSql, {hash, verdict.Refusal});
    return true;
  });
}

DealSecret PostgresHallOfFame::Deals() { return deals_; }
void PostgresHallOfFame::Check() {
  WithConnection<bool>([](pg_conn* connection) {
    Run(connection, "SELECT 1");
    return true;
  });
}
