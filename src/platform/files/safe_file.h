// Keeping a small data file safe: replacing it atomically, and setting a bad one aside.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Replaces the file at path with bytes so that a reader, or a program killed at any moment,
// finds either the old file whole or the new one whole: the bytes go to a temporary file of a
// name of its own in the same folder, are flushed to the disk, and the temporary file is
// renamed over path; the folder is flushed last. beforeRename runs between the flush and the
// rename (tests stop the program there). Throws FatalError "PATH: cannot save it: REASON".
void ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                           const std::function<void()>& beforeRename = {});

// Renames the file at path to the first free name PATH.damaged-N (N from 1), never replacing
// another file, and returns that name. Throws FatalError "PATH: cannot set it aside: REASON".
std::string SetFileAside(const std::string& path);
