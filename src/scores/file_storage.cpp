// The top ten's files as a keyed storage: each name is a file's path (--scores FILE).
#include "scores/file_storage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/files/safe_file.h"
#include "platform/machine/fatal_error.h"

namespace {

// A sound table is a few hundred bytes; a much larger file is not one, and is not read whole.
constexpr std::size_t kMaxTopTenFileBytes = 4096;
// How long a save waits for another program's save beside it to end: a save takes moments, so
// one held longer belongs to a program that is stopped, and is not waited for any more.
constexpr int kHoldAttempts = 500;
constexpr std::chrono::milliseconds kHoldPause{10};

// What is left as it is, and why.
StoredText LeftAlone(std::string problem) { return {std::nullopt, std::move(problem), true}; }

// A refusal of something that is not a regular file, saying what it is.
StoredText NotRegular(mode_t mode) {
  if (S_ISDIR(mode)) return LeftAlone("not a regular file but a folder");
  if (S_ISCHR(mode) || S_ISBLK(mode)) return LeftAlone("not a regular file but a device");
  if (S_ISFIFO(mode)) return LeftAlone("not a regular file but a pipe");
  if (S_ISSOCK(mode)) return LeftAlone("not a regular file but a socket");
  return LeftAlone("not a regular file");
}

// A file that cannot be read, with the system's reason.
StoredText Unreadable(int error) {
  return LeftAlone(std::string("cannot read the top ten (") + std::strerror(error) + ")");
}

// Reads the open file, at most one byte more than a table may have.
StoredText ReadOpenFile(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return Unreadable(errno);
  // Looked at again once open: the name may lead to another file since.
  if (!S_ISREG(status.st_mode)) return NotRegular(status.st_mode);
  if (static_cast<std::size_t>(status.st_size) > kMaxTopTenFileBytes) {
    return {std::nullopt, "too large for a top ten (" + std::to_string(status.st_size) + " bytes)"};
  }
  std::string text;
  char chunk[kMaxTopTenFileBytes + 1];
  while (text.size() <= kMaxTopTenFileBytes) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Unreadable(errno);
    if (got == 0) return {text, ""};
    text.append(chunk, static_cast<std::size_t>(got));
  }
  // A file the system sizes as 0, or one that grew, is bounded here too.
  return {std::nullopt,
          "too large for a top ten (more than " + std::to_string(kMaxTopTenFileBytes) + " bytes)"};
}

// What is wrong with the folder a file at path would be saved in; empty when it is a folder.
std::string FolderProblem(const std::string& path) {
  std::filesystem::path folder;
  try {
    folder = std::filesystem::path(LinkTarget(path)).parent_path();
  } catch (const FatalError&) {
    return "cannot follow the link";
  }
  if (folder.empty()) return "";
  struct stat status {};
  const int error = stat(folder.c_str(), &status) != 0 ? errno
                    : S_ISDIR(status.st_mode)         ? 0
                                                      : ENOTDIR;
  if (error == 0) return "";
  return "cannot keep the top ten in " + folder.string() + " (" + std::strerror(error) + ")";
}

// The folder a file at path is saved in (beside the file a link leads to), open to be locked;
// -1 when it cannot be opened.
int OpenFolderOf(const std::string& path) {
  std::filesystem::path folder;
  try {
    folder = std::filesystem::path(LinkTarget(path)).parent_path();
  } catch (const FatalError&) {
    folder = std::filesystem::path(path).parent_path();
  }
  if (folder.empty()) folder = ".";
  return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Locks the open folder for this program alone, waiting a while for another's save to end;
// where the folder cannot be locked (a file system without locks), the change runs all the same.
void LockFolder(int fd) {
  for (int attempt = 0; attempt < kHoldAttempts; ++attempt) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) return;
    std::this_thread::sleep_for(kHoldPause);
  }
}

}  // namespace

StoredText FileStorage::Read(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    if (errno != ENOENT) return Unreadable(errno);
    // No file yet: a folder to save it in that is missing is told now, not at the first save.
    std::string problem = FolderProblem(path);
    if (problem.empty()) return {};
    return LeftAlone(std::move(problem));
  }
  if (!S_ISREG(status.st_mode)) return NotRegular(status.st_mode);
  // Without blocking: should a pipe take the file's place, it is not waited on.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Unreadable(errno);
  StoredText file = ReadOpenFile(fd);
  close(fd);
  return file;
}

std::string FileStorage::SetAside(const std::string& path) { return SetFileAside(path); }

void FileStorage::Replace(const std::string& path, const std::string& text) {
  ReplaceFileAtomically(path, text);
}

void FileStorage::WhileHeld(const std::string& path, const std::function<void()>& change) {
  // The lock is on the folder, not the file: a save replaces the file by another, and a lock
  // on the old one would hold nothing. Closing the folder lets go of it, also on a failure.
  struct Held {
    int Fd;
    ~Held() {
      if (Fd >= 0) close(Fd);
    }
  } held{OpenFolderOf(path)};
  if (held.Fd >= 0) LockFolder(held.Fd);
  change();
}
