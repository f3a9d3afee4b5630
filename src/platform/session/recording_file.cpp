// The file a session is recorded into (see recording_file.h).
#include "platform/session/recording_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/machine/fatal_error.h"

RecordingFile::RecordingFile(std::string path) : path_(std::move(path)) {
  // O_EXCL makes the file or fails, in one step: an existing name, a link included, is refused.
  fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ >= 0) return;
  const int error = errno;
  std::string reason = std::strerror(error);
  struct stat existing {};
  if (error == EEXIST && lstat(path_.c_str(), &existing) == 0) {
    reason = S_ISDIR(existing.st_mode) ? "it is a folder; name a new file in it"
                                       : "the file exists, and a recording never replaces a "
                                         "file; name a new one";
  }
  throw FatalError(path_ + ": cannot make the recording (" + reason + ")");
}

RecordingFile::RecordingFile(RecordingFile&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(other.fd_),
      wholeBytes_(other.wholeBytes_),
      failure_(std::move(other.failure_)) {
  other.fd_ = -1;
}

RecordingFile::~RecordingFile() {
  if (fd_ < 0) return;
  close(fd_);
  // Made for this run and never written (the window could not open): no trace of it is left.
  if (wholeBytes_ == 0 && failure_.empty()) unlink(path_.c_str());
}

bool RecordingFile::Write(std::string_view lines) {
  if (fd_ < 0) return false;
  std::string_view rest = lines;
  while (!rest.empty()) {
    const ssize_t written = write(fd_, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      Stop(lines.substr(0, lines.size() - rest.size()), written < 0 ? errno : EIO);
      return false;
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  wholeBytes_ += static_cast<std::int64_t>(lines.size());
  return true;
}

void RecordingFile::Stop(std::string_view written, int error) {
  failure_ = std::strerror(error);
  // A line written in part would read as another line (a torn "key ESC" as "key E"): the file
  // ends with the last line written whole.
  const std::size_t lastFeed = written.rfind('\n');
  const std::size_t wholeWritten = lastFeed == std::string_view::npos ? 0 : lastFeed + 1;
  const std::int64_t whole = wholeBytes_ + static_cast<std::int64_t>(wholeWritten);
  if (wholeWritten < written.size() && ftruncate(fd_, whole) != 0) {
    failure_ += std::string(" (and the line written in part cannot be cut off: ") +
                std::strerror(errno) + ")";
  }
  wholeBytes_ = whole;
  close(fd_);
  fd_ = -1;
  // A file without one whole line is no recording at all.
  if (whole == 0) unlink(path_.c_str());
}
