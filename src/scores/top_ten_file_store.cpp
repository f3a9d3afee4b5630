// The top ten kept in a file between runs (--scores FILE): read at start, saved after a change.
#include "scores/top_ten_file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/machine/fatal_error.h"
#include "platform/files/safe_file.h"
#include "platform/files/terminal_text.h"
#include "scores/top_ten_file.h"

namespace {

// A sound table is a few hundred bytes; a much larger file is not one, and is not read whole.
constexpr std::size_t kMaxTopTenFileBytes = 4096;

// What looking at the file found: nothing there, its bytes, or what is wrong with it.
struct TableFile {
  std::optional<std::string> Text;  // the bytes of a regular file small enough for a table
  std::string Problem;  // empty when the file is read or there is none
  // The problem is no fault of the bytes (the file is no regular file, or cannot be read): the
  // file may be something else or hold a table worth keeping, and is left as it is.
  bool LeftAlone = false;
};

// A refusal of something that is not a regular file, saying what it is.
std::string NotRegular(mode_t mode) {
  if (S_ISDIR(mode)) return "not a regular file but a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "not a regular file but a device";
  if (S_ISFIFO(mode)) return "not a regular file but a pipe";
  if (S_ISSOCK(mode)) return "not a regular file but a socket";
  return "not a regular file";
}

// A file that cannot be read, with the system's reason.
TableFile Unreadable(int error) {
  return {std::nullopt, std::string("cannot read the top ten: ") + std::strerror(error), true};
}

// Reads the open file, at most one byte more than a table may have.
TableFile ReadOpenFile(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return Unreadable(errno);
  // Looked at again once open: the name may lead to another file since.
  if (!S_ISREG(status.st_mode)) return {std::nullopt, NotRegular(status.st_mode), true};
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

// Looks at the file at path and reads it when it is a regular file.
TableFile LookAt(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return {};
    return Unreadable(errno);
  }
  if (!S_ISREG(status.st_mode)) return {std::nullopt, NotRegular(status.st_mode), true};
  // Without blocking: should a pipe take the file's place, it is not waited on.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Unreadable(errno);
  TableFile file = ReadOpenFile(fd);
  close(fd);
  return file;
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
  return "cannot keep the top ten in " + folder.string() + ": " + std::strerror(error);
}

}  // namespace

std::optional<TopTen> TopTenFileStore::Load() {
  TableFile file = LookAt(path_);
  if (file.Text) {
    try {
      return ParseTopTenText(*file.Text);
    } catch (const FatalError& error) {
      file.Problem = std::string("damaged, ") + error.what();
    }
  } else if (file.Problem.empty()) {
    // No file yet: a folder to save it in that is missing is told now, not at the first save.
    const std::string problem = FolderProblem(path_);
    if (!problem.empty()) LeaveAlone(problem);
    return std::nullopt;
  }
  if (file.LeftAlone) {
    LeaveAlone(file.Problem);
    return std::nullopt;
  }
  if (!saving_) {
    Report(path_ + ": " + file.Problem + "; starting from the placeholders, the file left as it is");
    return std::nullopt;
  }
  Report(path_ + ": " + file.Problem + "; starting from the placeholders");
  SetAside();
  return std::nullopt;
}

void TopTenFileStore::LeaveAlone(const std::string& problem) {
  Report(path_ + ": " + problem + "; starting from the placeholders, and this run saves nothing");
  saving_ = false;
}

void TopTenFileStore::SetAside() {
  try {
    const std::string aside = SetFileAside(path_);
    Report(path_ + ": the old file is kept as " + aside);
  } catch (const FatalError& error) {
    Report(std::string(error.what()) + "; the top ten of this run is not saved");
    saving_ = false;
  }
}

void TopTenFileStore::Save(const TopTen& table) {
  if (!saving_) return;
  try {
    ReplaceFileAtomically(path_, TopTenText(table));
  } catch (const FatalError& error) {
    Report(error.what());
  }
}

void TopTenFileStore::Report(const std::string& line) {
  // The file's name was typed and may hold any byte; the terminal is shown them, not sent them.
  messages_ << PrintableText(line) << '\n';
}
