// Keeping a small data file safe: replacing it atomically, and setting a bad one aside.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// The file path leads to: path itself, or for a symbolic link (and a link to a link) the name
// it points to, which may not exist yet. Throws FatalError "PATH: cannot follow the link
// (REASON)" for a loop of links or a link that cannot be read.
std::string LinkTarget(const std::string& path);

// Replaces the file at path with bytes so that a reader, or a program killed at any moment,
// finds either the old file whole or the new one whole: the bytes go to a temporary file of a
// name of its own in the same folder (PATH.tmp-XXXXXX), are flushed to the disk, and the
// temporary file is renamed over path; the folder is flushed last. A symbolic link is kept:
// the file it leads to is replaced, beside that file. Temporary files of that name left by
// saves that were killed before their rename are removed first; the one of a save still
// running is locked by it and stays. beforeRename runs between the flush and the rename (tests
// stop the program there). Throws FatalError "PATH: cannot save it: STEP (REASON)", the step that
// failed with the system's reason.
void ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                           const std::function<void()>& beforeRename = {});

// Renames the file at path (for a symbolic link, the file it leads to, so that the link stays)
// to the first free name PATH.damaged-N (N from 1) beside it, never replacing another file, and
// returns that name. Throws FatalError "PATH: cannot set it aside (REASON)", or "PATH: cannot set it
// aside: cannot follow the link (REASON)".
std::string SetFileAside(const std::string& path);
