// The top ten's files as a keyed storage: each name is a file's path (--scores FILE).
#pragma once

#include <string>

#include "platform/files/keyed_storage.h"

// Files named by their paths, from the folder the program runs in. A symbolic link (and a link
// to a link) leads to the file that is read, set aside and replaced, beside that file, and the
// link stays.
class FileStorage : public KeyedStorage {
 public:
  // The file's bytes; nothing when there is no file yet. Left alone: what is no regular file
  // (a folder, a device, a pipe, or a link to one), a file that cannot be looked at or read,
  // and, when there is no file, a folder for it that does not exist, each with what is wrong.
  // A file larger than a table may be is not read and not left alone: it is set aside.
  StoredText Read(const std::string& path) override;
  // Renames the file to the first free PATH.damaged-N beside it (SetFileAside).
  std::string SetAside(const std::string& path) override;
  // Replaces the file atomically (ReplaceFileAtomically), clearing stale temporary files.
  void Replace(const std::string& path, const std::string& text) override;
  // Runs change with the file's folder locked (flock), so that two programs saving one table
  // take turns; a lock held for more than five seconds is not waited for any more.
  void WhileHeld(const std::string& path, const std::function<void()>& change) override;
};
