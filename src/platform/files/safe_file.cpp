// Keeping a small data file safe: replacing it atomically, and setting a bad one aside.
#include "platform/files/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/machine/fatal_error.h"

namespace {

// How many set-aside names are tried before giving up.
constexpr int kMaxAsideNames = 1000;

// A failed save, with the step that failed and the system's reason.
[[noreturn]] void FailSaving(const std::string& path, const std::string& what, int error) {
  throw FatalError(path + ": cannot save it: " + what + " (" + std::strerror(error) + ")");
}

// The folder holding path, for the temporary file and for flushing the rename.
std::string FolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? "." : folder.string();
}

// Writes every byte, going on after short writes and interruptions; false on an error.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A rename reaches the disk only when the folder that holds the name is flushed too.
void FlushFolder(const std::string& path) {
  const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) FailSaving(path, "cannot open its folder", errno);
  const int flushed = fsync(fd);
  const int error = errno;
  close(fd);
  if (flushed != 0) FailSaving(path, "cannot flush its folder", error);
}

}  // namespace

void ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                           const std::function<void()>& beforeRename) {
  // A name of its own for every writer, so two programs saving at once never share one.
  const std::string pattern = path + ".tmp-XXXXXX";
  std::vector<char> temporary(pattern.begin(), pattern.end());
  temporary.push_back('\0');
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) FailSaving(path, "cannot make a temporary file beside it", errno);
  const std::string temporaryName(temporary.data());
  auto fail = [&](const std::string& what, int error) {
    close(fd);
    unlink(temporaryName.c_str());
    FailSaving(path, what, error);
  };
  // mkostemp makes the file for its owner alone; a saved table is as readable as any file.
  const mode_t mask = umask(0);
  umask(mask);
  if (fchmod(fd, 0666 & ~mask) != 0) fail("cannot set the permissions", errno);
  if (!WriteAll(fd, bytes)) fail("cannot write " + temporaryName, errno);
  if (fsync(fd) != 0) fail("cannot flush " + temporaryName, errno);
  if (close(fd) != 0) {
    const int error = errno;
    unlink(temporaryName.c_str());
    FailSaving(path, "cannot close " + temporaryName, error);
  }
  if (beforeRename) beforeRename();
  if (rename(temporaryName.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temporaryName.c_str());
    FailSaving(path, "cannot rename " + temporaryName + " over it", error);
  }
  FlushFolder(path);
}

std::string SetFileAside(const std::string& path) {
  for (int n = 1; n <= kMaxAsideNames; ++n) {
    const std::string aside = path + ".damaged-" + std::to_string(n);
    // A hard link never replaces an existing name, so no earlier damaged file is lost.
    if (link(path.c_str(), aside.c_str()) == 0) {
      if (unlink(path.c_str()) != 0) {
        const int error = errno;
        unlink(aside.c_str());
        throw FatalError(path + ": cannot set it aside: " + std::strerror(error));
      }
      return aside;
    }
    if (errno == EEXIST) continue;
    // Where hard links are not possible (some file systems, a folder), a rename to a name that
    // is checked free first does the same, short of a race with another program.
    if (errno == EPERM || errno == EXDEV || errno == EMLINK || errno == ENOTSUP) {
      struct stat existing {};
      if (lstat(aside.c_str(), &existing) == 0) continue;
      if (rename(path.c_str(), aside.c_str()) == 0) return aside;
    }
    throw FatalError(path + ": cannot set it aside: " + std::strerror(errno));
  }
  throw FatalError(path + ": cannot set it aside: " + std::to_string(kMaxAsideNames) +
                   " set-aside copies exist already");
}
