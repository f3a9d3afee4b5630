// The hall of fame in an SQLite file (see sqlite_hall_of_fame.h).
#include "server/sqlite_hall_of_fame.h"

#include <sqlite3.h>

#include <ctime>
#include <memory>

#include "server/placing_queries.h"
#include "server/random_bytes.h"
#include "server/schema.h"
#include "server/sqlite_open.h"

namespace {

// A prepared statement, finalised when it goes out of scope.
class Statement {
 public:
  // Only the first statement in `sql` is compiled. When preparing fails, `statement_` stays null,
  // so throwing from here leaks nothing even though the destructor will not run.
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) Fail();
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so a temporary such as the
    // result of `RandomHex(16)` may be gone before `Step` runs. Indexes start at 1.
    if (sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK) {
      Fail();
    }
    return *this;
  }
  Statement& Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) Fail();
    return *this;
  }
  // Steps once: true with a row, false when done.
  bool Step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    Fail();
  }
  std::int64_t Integer(int column) { return sqlite3_column_int64(statement_, column); }
  std::string Text(int column) {
    // The text is fetched before its byte count, so that the count is that of the UTF-8 form. An
    // SQL NULL becomes an empty string.
    const auto* text = sqlite3_column_text(statement_, column);
    return text == nullptr ? std::string()
                           : std::string(reinterpret_cast<const char*>(text),
                                         static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
  }

 private:
  // The message is the connection's latest error, so it has to be read before anything else uses
  // `db_`. Being [[noreturn]] lets `Step` end without a return value.
  [[noreturn]] void Fail() { throw StorageUnavailable(std::string("SQLite: ") + sqlite3_errmsg(db_)); }

  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

// The row a statement stands on, (id, deal, score, name, public_id), at a place.
PlacedEntry EntryOf(Statement& statement, int place) {
  PlacedEntry entry;
  entry.Id = statement.Integer(0);
  entry.Deal = statement.Text(1);
  entry.Score = static_cast<int>(statement.Integer(2));
  entry.Name = statement.Text(3);
  entry.Session = statement.Text(4);
  entry.Place = place;
  return entry;
}

// Rows of (id, deal, score, name, public_id) placed one after the other from 1.
std::vector<PlacedEntry> RankedRows(Statement& statement) {
  std::vector<PlacedEntry> rows;
  while (statement.Step()) rows.push_back(EntryOf(statement, static_cast<int>(rows.size()) + 1));
  return rows;
}

}  // namespace

SqliteHallOfFame::SqliteHallOfFame(const std::string& path) : path_(path) {
  db_ = OpenSqliteFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  try {
    // The log makes a commit one append and one sync; FULL syncs it at every commit, so a
    // commit that returned is on the disk.
    {
      Statement wal(db_, "PRAGMA journal_mode=WAL");
      if (!wal.Step() || wal.Text(0) != "wal") throw StorageUnavailable("cannot use a write-ahead log");
    }
    Execute("PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
    Migrate();
    // The reads go through a connection of their own: with the log, they read the last commit
    // without waiting for a writer's sync.
    reader_ = OpenSqliteFile(path, SQLITE_OPEN_READWRITE);
    // Opened read-write, this connection is then barred from changing the database by query_only.
    // It is opened after `Migrate`, so its first read already finds the full schema.
    Statement readOnly(reader_, "PRAGMA query_only=1");
    readOnly.Step();
  } catch (const StorageUnavailable& error) {
    // A throwing constructor never reaches the destructor, so both handles are closed here. The
    // statements of the try block are already finalised by now, without which sqlite3_close would
    // refuse; closing a null handle does nothing.
    sqlite3_close(reader_);
    sqlite3_close(db_);
    db_ = reader_ = nullptr;
    throw StorageUnavailable(path + ": " + error.what());
  }
}

SqliteHallOfFame::~SqliteHallOfFame() {
  sqlite3_close(reader_);
  sqlite3_close(db_);
}

void SqliteHallOfFame::Execute(const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    // The message belongs to SQLite, so it is copied before being freed. If a later statement of
    // `sql` fails, the earlier ones stay done unless the caller has a transaction to roll back.
    const std::string text = message != nullptr ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    throw StorageUnavailable("SQLite: " + text);
  }
}

void SqliteHallOfFame::Migrate() {
  // IMMEDIATE takes the write lock at once, so two processes opening the same file cannot both
  // read the old version and apply the same steps.
  Execute("BEGIN IMMEDIATE");
  try {
    Execute("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    std::int64_t version = 0;
    {
      Statement current(db_, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
      current.Step();
      version = current.Integer(0);
    }
    for (const SchemaStep& step : SchemaSteps("sqlite")) {
      // Steps already recorded are skipped: at version 2, steps 1 and 2 are passed over and 3 is
      // run and recorded. A failure in any step undoes them all.
      if (step.Version <= version) continue;
      Execute(step.Sql);
      Statement record(db_, "INSERT INTO schema_version (version) VALUES ($1)");
      record.Bind(1, static_cast<std::int64_t>(step.Version)).Step();
    }
    // A database that had a schema before has dealt the open deals up to today.
    Statement make(db_, kMakeDealSecretSql);
    // `version` still holds the number read before the steps ran, so 0 here means a database
    // without a schema until now.
    make.Bind(1, RandomHex(32)).Bind(2, version > 0 ? UtcDate(std::time(nullptr)) : std::string()).Step();
    Statement secret(db_, kDealSecretSql);
    if (!secret.Step()) throw StorageUnavailable("the deals' secret is missing");
    deals_ = {secret.Text(0), secret.Text(1)};
    Execute("COMMIT");
  } catch (...) {
    // Called directly rather than through `Execute`, so that a failing rollback cannot replace the
    // exception being passed on.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

std::optional<std::vector<PlacedEntry>> SqliteHallOfFame::EntriesOf(const std::string& hash) {
  std::lock_guard<std::mutex> lock(readMutex_);
  Statement known(reader_, kSessionKnownSql);
  // No value means the session is unknown, while an empty list means it is known without entries.
  // `known` stays on its row, which keeps its read transaction open, so the second query sees the
  // same commit.
  if (!known.Bind(1, hash).Step()) return std::nullopt;
  Statement rows(reader_, kEntriesOfSessionSql);
  rows.Bind(1, hash);
  std::vector<PlacedEntry> entries;
  while (rows.Step()) entries.push_back(EntryOf(rows, static_cast<int>(rows.Integer(5))));
  return entries;
}

// The caller must hold `mutex_` and have a transaction open, since several statements here have to
// succeed or vanish together.
void SqliteHallOfFame::StoreWinLocked(std::int64_t session, std::int64_t ordinal, const std::string& deal,
                                      const StoredWin& win) {
  Statement known(db_, kWinKnownSql);
  // Asked before the link row with the same key goes in, so that row cannot affect the answer. A
  // known win is still linked to this session but gets no second entry.
  const bool isNew = !known.Bind(1, win.Hash).Step();
  Statement link(db_, kInsertSessionWinSql);
  link.Bind(1, session).Bind(2, ordinal).Bind(3, win.Hash).Step();
  if (!isNew) return;
  const WonEntry& won = win.Entry;
  Statement entry(db_, kInsertEntrySql);
  entry.Bind(1, session).Bind(2, ordinal).Bind(3, deal)
      .Bind(4, static_cast<std::int64_t>(won.Score)).Bind(5, won.Name)
      .Bind(6, static_cast<std::int64_t>(won.Scenario))
      .Bind(7, static_cast<std::int64_t>(won.Character))
      .Bind(8, static_cast<std::int64_t>(won.Countdown)).Bind(9, win.Hash)
      .Bind(10, RandomHex(16));
  if (!entry.Step()) return;
  const std::int64_t id = entry.Integer(0);
  // Steps the insert to its end, so that it is finished before the statements below change entries
  // again.
  while (entry.Step()) {
  }
  // Worse entries of the same name and deal are hidden first; the second statement can then show
  // the new entry if none is left shown.
  Statement hide(db_, kHideWorseSql);
  hide.Bind(1, deal).Bind(2, won.Name).Bind(3, static_cast<std::int64_t>(won.Score)).Step();
  Statement show(db_, kShowIfNoneShownSql);
  show.Bind(1, id).Bind(2, deal).Bind(3, won.Name).Step();
}

std::vector<PlacedEntry> SqliteHallOfFame::Store(const StoredSession& session) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Outside the try block, because a BEGIN that fails leaves no transaction to roll back.
  Execute("BEGIN IMMEDIATE");
  try {
    Statement insert(db_, kInsertSessionSql);
    insert.Bind(1, session.Hash).Bind(2, session.Deal).Bind(3, session.Script);
    // Without a row back no wins are stored, and the call returns the entries already held under
    // this hash.
    if (insert.Step()) {
      const std::int64_t id = insert.Integer(0);
      // `insert` is still alive at the COMMIT below, which SQLite refuses while a writing
      // statement is unfinished, so it is run to its end.
      while (insert.Step()) {
      }
      std::int64_t ordinal = 0;
      for (const StoredWin& win : session.Wins) StoreWinLocked(id, ++ordinal, session.Deal, win);
    }
    Execute("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  // The reading connection sees only committed data, so the entries are read after the COMMIT.
  // Unlocking first lets the next writer start meanwhile.
  lock.unlock();
  return EntriesOf(session.Hash).value_or(std::vector<PlacedEntry>{});
}

std::vector<PlacedEntry> SqliteHallOfFame::Top(const std::optional<std::string>& deal, int n) {
  std::lock_guard<std::mutex> lock(readMutex_);
  if (deal) {
    Statement rows(reader_, kTopOfDealSql);
    rows.Bind(1, *deal).Bind(2, static_cast<std::int64_t>(n));
    return RankedRows(rows);
  }
  Statement rows(reader_, kTopOfAllSql);
  rows.Bind(1, static_cast<std::int64_t>(n));
  return RankedRows(rows);
}

std::int64_t SqliteHallOfFame::CountOf(const std::optional<std::string>& deal) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Counts on the writing connection, so this waits for a `Store` in progress, unlike `Top`.
  Statement count(db_, deal ? kCountOfDealSql : kCountOfAllSql);
  if (deal) count.Bind(1, *deal);
  count.Step();
  return count.Integer(0);
}

bool SqliteHallOfFame::Remove(std::int64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  Statement remove(db_, kRemoveEntrySql);
  remove.Bind(1, id).Step();
  // sqlite3_changes reports on the connection's latest change, so it is read under the same lock
  // as the delete. An unknown id gives 0 and so false.
  return sqlite3_changes(db_) > 0;
}

std::optional<std::string> SqliteHallOfFame::RecordingOf(const std::string& session) {
  std::lock_guard<std::mutex> lock(readMutex_);
  Statement recording(reader_, kRecordingOfEntrySql);
  if (!recording.Bind(1, session).Step()) return std::nullopt;
  return recording.Text(0);
}

std::optional<Verdict> SqliteHallOfFame::VerdictOf(const std::string& hash) {
  std::lock_guard<std::mutex> lock(readMutex_);
  Statement verdict(reader_, kVerdictSql);
  if (!verdict.Bind(1, hash).Step()) return std::nullopt;
  return Verdict{verdict.Text(0)};
}

void SqliteHallOfFame::Remember(const std::string& hash, const Verdict& verdict) {
  std::lock_guard<std::mutex> lock(mutex_);
  Statement remember(db_, kRememberVerdictSql);
  // With no BEGIN around it, this statement is a transaction of its own, committed once it is
  // done.
  remember.Bind(1, hash).Bind(2, verdict.Refusal).Step();
}

// Needs no lock: `deals_` is set only while the constructor runs.
DealSecret SqliteHallOfFame::Deals() { return deals_; }
void SqliteHallOfFame::Check() {
  // On the reading connection, so that the check never waits behind a write.
  std::lock_guard<std::mutex> lock(readMutex_);
  Statement version(reader_, "SELECT MAX(version) FROM schema_version");
  // MAX gives one row even for an empty table, so the result is ignored: a failing read shows
  // itself by throwing.
  version.Step();
}
