// The hall of fame in an SQLite file: write-ahead log with full sync, so that an entry
// acknowledged survives a killed server and a power cut.
#pragma once

#include <mutex>
#include <string>

#include "server/hall_of_fame.h"

struct sqlite3;

class SqliteHallOfFame : public HallOfFame {
 public:
  // Opens (or makes) the file and brings its schema up to date. Throws StorageUnavailable
  // naming the file when it cannot.
  explicit SqliteHallOfFame(const std::string& path);
  ~SqliteHallOfFame() override;
  SqliteHallOfFame(const SqliteHallOfFame&) = delete;
  SqliteHallOfFame& operator=(const SqliteHallOfFame&) = delete;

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
  // Runs statements without parameters on the writing connection; throws on failure.
  void Execute(const std::string& sql);
  // Brings the schema up to date and reads the deals' secret, in one transaction.
  void Migrate();
  // Stores one win as the ordinal-th of the session's row, in its transaction: its key, and its
  // entry unless the key is known, shown when it is its name's best in the deal's table.
  void StoreWinLocked(std::int64_t session, std::int64_t ordinal, const std::string& deal,
                      const StoredWin& win);

  std::string path_;
  sqlite3* db_ = nullptr;      // the connection that writes
  std::mutex mutex_;           // one write at a time on it
  sqlite3* reader_ = nullptr;  // the connection that reads
  std::mutex readMutex_;       // one read at a time on it
  DealSecret deals_;  // read when the schema was brought up to date
};
