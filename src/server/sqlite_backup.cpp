// An online backup of the SQLite file (see sqlite_backup.h).
#include "server/sqlite_backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "server/hall_of_fame.h"
#include "server/sqlite_open.h"

namespace {

constexpr int kAttempts = 200;
constexpr auto kPause = std::chrono::milliseconds(25);

// A connection, closed when it goes out of scope.
class Connection {
 public:
  // Opens the file with the flags; throws naming it when it cannot.
  Connection(const std::string& path, int flags) : db_(OpenSqliteFile(path, flags)) {}
  ~Connection() { sqlite3_close(db_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  // The connection's handle.
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// Copies every page of from into to in one step (a read of one moment of the source, which a
// writer in write-ahead-log mode does not wait for), trying again while the source is locked.
void CopyPages(const Connection& from, const Connection& to, const std::string& target) {
  sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
  if (backup == nullptr) throw StorageUnavailable(target + ": " + sqlite3_errmsg(to.get()));
  int result = SQLITE_OK;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    result = sqlite3_backup_step(backup, -1);
    if (result != SQLITE_BUSY && result != SQLITE_LOCKED) break;
    std::this_thread::sleep_for(kPause);
  }
  sqlite3_backup_finish(backup);
  if (result != SQLITE_DONE) {
    throw StorageUnavailable(target + ": the backup failed (" + std::string(sqlite3_errstr(result)) + ")");
  }
}

// Syncs a file to the disk; throws naming it when it cannot.
void Sync(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const bool synced = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!synced) throw StorageUnavailable(path + ": cannot sync the backup");
}

}  // namespace

void BackUpSqlite(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  if (fs::exists(fs::symlink_status(to))) throw StorageUnavailable(to + ": the file exists already");
  const std::string partial = to + ".partial";
  std::remove(partial.c_str());
  try {
    const Connection source(from, SQLITE_OPEN_READWRITE);
    {
      const Connection target(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
      CopyPages(source, target, to);
    }
    Sync(partial);
    fs::rename(partial, to);
    Sync(fs::absolute(to).parent_path().string());
  } catch (...) {
    std::remove(partial.c_str());
    throw;
  }
}
