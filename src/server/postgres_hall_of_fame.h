// The hall of fame in a PostgreSQL database: every server on it sees one table, whose unique
// key stores each session once and whose queries give the places.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "server/hall_of_fame.h"

struct pg_conn;

class PostgresHallOfFame : public HallOfFame {
 public:
  // Connects with a libpq connection string or URI and brings the schema up to date, under a
  // lock that a second server starting at the same time waits for. Throws StorageUnavailable
  // when it cannot.
  explicit PostgresHallOfFame(std::string connection, int connections = 8);
  ~PostgresHallOfFame() override;
  PostgresHallOfFame(const PostgresHallOfFame&) = delete;
  PostgresHallOfFame& operator=(const PostgresHallOfFame&) = delete;

  std::optional<std::vector<PlacedEntry>> EntriesOf(const std::string& hash) override;
  std::vector<PlacedEntry> Store(const StoredSession& session) override;
  std::vector<PlacedEntry> Top(const std::optional<std::string>& deal, int n) override;
  std::int64_t CountOf(const std::optional<std::string>& deal) override;
  bool Remove(std::int64_t id) override;
  void Check() override;
  std::optional<std::string> RecordingOf(const std::string& session) override;
  std::optional<Verdict> VerdictOf(const std::string& hash) override;
  void Remember(const std::string& hash, const Verdict& verdict) override;
  DealSecret Deals() override;

 private:
  // Runs work on a pooled connection. A connection that broke (the database restarted) is made
  // again and the work run again, a few times within a few seconds: every piece of work here
  // can run twice safely, as a session's key stores it once.
  template <typename Result>
  Result WithConnection(const std::function<Result(pg_conn*)>& work);
  pg_conn* Take();
  void Give(pg_conn* connection);
  // Whether the connection's statements are prepared.
  bool IsPrepared(pg_conn* connection);
  // Marks the connection's statements prepared, or forgotten (after a reset).
  void MarkPrepared(pg_conn* connection, bool prepared);
  void Migrate();

  std::string connection_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<pg_conn*> idle_;
  int unopened_;
  DealSecret deals_;  // read when the schema was brought up to date
  std::set<pg_conn*> prepared_;  // the connections whose statements are prepared
  bool migrated_ = false;        // the schema is up to date: statements can be prepared
};
