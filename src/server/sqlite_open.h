// Opening a connection to an SQLite file, as the store and the backup both do.
#pragma once

#include <string>

struct sqlite3;

// Opens a connection to the file with SQLite's open flags (serialised, so that threads may
// share it), waiting up to five seconds for a lock another connection holds; throws
// StorageUnavailable naming the file, with SQLite's reason, when it cannot.
sqlite3* OpenSqliteFile(const std::string& path, int flags);
