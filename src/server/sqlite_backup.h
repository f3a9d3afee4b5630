// An online backup of the hall of fame's SQLite file, through SQLite's backup API: a consistent
// copy taken while a server goes on storing sessions in it.
#pragma once

#include <string>

// Copies the database `from` into the new file `to` (made whole under a temporary name, synced,
// then renamed); throws StorageUnavailable naming the file that failed, or when `to` exists.
void BackUpSqlite(const std::string& from, const std::string& to);
