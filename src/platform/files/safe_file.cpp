// Keeping a small data file safe: replacing it atomically, and setting a bad one aside.
#include "platform/files/safe_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/files/keyed_storage.h"
#include "platform/machine/fatal_error.h"

namespace {

// How many links in a row are followed, as the system itself follows them.
constexpr int kMaxLinks = 40;
// How many temporary files are made before giving up, when other saves keep taking them.
constexpr int kMaxTemporaryAttempts = 100;
// What a temporary file's name adds to the file's own: ".tmp-" and six letters or digits.
constexpr std::string_view kTemporaryInfix = ".tmp-";
constexpr std::size_t kTemporaryLetters = 6;
// The longest name a folder entry may have on the file systems the game runs on.
constexpr std::size_t kLongestName = NAME_MAX;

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
void FlushFolder(const std::string& path, const std::string& shown) {
  const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) FailSaving(shown, "cannot open its folder", errno);
  const int flushed = fsync(fd);
  const int error = errno;
  close(fd);
  if (flushed != 0) FailSaving(shown, "cannot flush its folder", error);
}

// Whether name is still the file open as fd (another save may have removed or replaced it).
bool StillNamed(int fd, const std::string& name) {
  struct stat opened {};
  struct stat named {};
  return fstat(fd, &opened) == 0 && lstat(name.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// The start of the temporary files' names of the file base: base and ".tmp-", base cut short
// where a whole name would not fit a folder entry (a name of 245 to 255 bytes).
std::string TemporaryPrefix(const std::string& base) {
  const std::size_t room = kLongestName - kTemporaryInfix.size() - kTemporaryLetters;
  return base.substr(0, room) + std::string(kTemporaryInfix);
}

// Whether a name in the folder is one of the temporary files of a save of the file base.
bool IsTemporaryOf(const std::string& name, const std::string& base) {
  const std::string prefix = TemporaryPrefix(base);
  if (name.size() != prefix.size() + kTemporaryLetters || !name.starts_with(prefix)) return false;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
      return false;
    }
  }
  return true;
}

// Removes the temporary files beside target that saves killed before their rename left. A save
// holds its own locked until the rename, and a lock ends with its program, so a temporary file
// that can be locked belongs to no running save. Whatever cannot be looked at stays.
void RemoveStaleTemporaries(const std::string& target) {
  const std::string folder = FolderOf(target);
  const std::string base = std::filesystem::path(target).filename().string();
  std::error_code error;
  for (std::filesystem::directory_iterator entries(folder, error), end; !error && entries != end;
       entries.increment(error)) {
    const std::string name = entries->path().filename().string();
    if (!IsTemporaryOf(name, base)) continue;
    const std::string path = entries->path().string();
    const int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, path)) {
      unlink(path.c_str());
    }
    close(fd);
  }
}

// A temporary file beside target, open for writing and locked, with its name.
struct Temporary {
  std::string Name;
  int Fd = -1;
};

// Makes a temporary file of a name of its own beside target, so that two programs saving at
// once never share one, and locks it, so that another save never takes it for a stale one.
Temporary MakeTemporary(const std::string& target, const std::string& shown) {
  const std::filesystem::path folder = std::filesystem::path(target).parent_path();
  const std::string stem = TemporaryPrefix(std::filesystem::path(target).filename().string());
  const std::string pattern = (folder / stem).string() + "XXXXXX";
  for (int attempt = 0; attempt < kMaxTemporaryAttempts; ++attempt) {
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) FailSaving(shown, "cannot make a temporary file beside it", errno);
    // Where the file system has no locks the file stays unlocked, and no save removes it.
    const bool takenByAnother = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    // Another save may have taken it for a stale one in the moment before the lock: it goes.
    if (!takenByAnother && StillNamed(fd, name.data())) return {name.data(), fd};
    close(fd);
  }
  FailSaving(shown, "cannot make a temporary file beside it", EAGAIN);
}

// Where a path leads through its links: the first name that is no link, or no name and the
// system's reason when a link cannot be read or the links go round.
struct FollowedLinks {
  std::string Target;
  std::string Failure;  // empty when the links were followed to their end
};

// Follows the links from path, as the system itself follows them.
FollowedLinks FollowLinks(const std::string& path) {
  std::filesystem::path current = path;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat status {};
    if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      return {current.string(), ""};
    }
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(current, error);
    if (error) return {"", error.message()};
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return {"", std::strerror(ELOOP)};
}

// The file path leads to; throws FatalError "PATH: DOINGcannot follow the link (REASON)", doing
// being what could not be done for it ("cannot save it: ") or empty.
std::string TargetOrFail(const std::string& path, const std::string& doing) {
  FollowedLinks followed = FollowLinks(path);
  if (!followed.Failure.empty()) {
    throw FatalError(path + ": " + doing + "cannot follow the link (" + followed.Failure + ")");
  }
  return std::move(followed.Target);
}

}  // namespace

std::string LinkTarget(const std::string& path) { return TargetOrFail(path, ""); }

void ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                           const std::function<void()>& beforeRename) {
  const std::string target = TargetOrFail(path, "cannot save it: ");
  // Messages name the file as given, and a link's target beside it.
  const std::string shown = target == path ? path : path + " (a link to " + target + ")";
  RemoveStaleTemporaries(target);
  const Temporary temporary = MakeTemporary(target, shown);
  const int fd = temporary.Fd;
  const std::string& temporaryName = temporary.Name;
  auto fail = [&](const std::string& what, int error) {
    close(fd);
    unlink(temporaryName.c_str());
    FailSaving(shown, what, error);
  };
  // mkostemp makes the file for its owner alone; a saved table is as readable as any file.
  const mode_t mask = umask(0);
  umask(mask);
  if (fchmod(fd, 0666 & ~mask) != 0) fail("cannot set the permissions", errno);
  if (!WriteAll(fd, bytes)) fail("cannot write " + temporaryName, errno);
  if (fsync(fd) != 0) fail("cannot flush " + temporaryName, errno);
  if (beforeRename) beforeRename();
  if (rename(temporaryName.c_str(), target.c_str()) != 0) {
    fail("cannot rename " + temporaryName + " over it", errno);
  }
  // The bytes reached the disk with the flush; closing only lets go of the lock, after the
  // rename, so that no other save removes the file before it.
  close(fd);
  FlushFolder(target, shown);
}

std::string SetFileAside(const std::string& given) {
  const std::string path = TargetOrFail(given, "cannot set it aside: ");
  for (int n = 1; n <= kMaxAsideNames; ++n) {
    const std::string aside = AsideName(path, n);
    // A hard link never replaces an existing name, so no earlier damaged file is lost.
    if (link(path.c_str(), aside.c_str()) == 0) {
      if (unlink(path.c_str()) != 0) {
        const int error = errno;
        unlink(aside.c_str());
        throw FatalError(given + ": cannot set it aside (" + std::strerror(error) + ")");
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
    throw FatalError(given + ": cannot set it aside (" + std::strerror(errno) + ")");
  }
  FailNoFreeAsideName(given);
}
