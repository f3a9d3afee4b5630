// Opening a connection to an SQLite file (see sqlite_open.h).
#include "server/sqlite_open.h"

#include <sqlite3.h>

#include "server/hall_of_fame.h"

namespace {
// Opens and configures one SQLite connection for a caller, who then owns the handle and must close
// it.
constexpr int kBusyMilliseconds = 5000;
}  // namespace

sqlite3* OpenSqliteFile(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    const std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    // A failed open usually still yields a handle, which is closed only after its message is
    // copied.
    sqlite3_close(db);
    throw StorageUnavailable(path + ": cannot open the database (" + message + ")");
  }
  sqlite3_busy_timeout(db, kBusyMilliseconds);
  return db;
}
