// The file a session is recorded into: made new, written a whole line at a time, and cut back to
// its last whole line when a write fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class RecordingFile {
 public:
  // Makes the file at path, which must not exist yet: a recording never replaces a file (an
  // earlier recording, a table, a device). Throws FatalError "PATH: cannot make the recording
  // (REASON)" with the system's reason (no such folder, permission denied, ...).
  explicit RecordingFile(std::string path);
  // Closes the file; a file that was made and never written is removed again.
  ~RecordingFile();
  // Takes the file over; other is left holding none.
  RecordingFile(RecordingFile&& other) noexcept;
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;
  RecordingFile& operator=(RecordingFile&&) = delete;

  // Appends lines, each ending in a line feed. When the system refuses a write (a full disk, a
  // file grown too large, an I/O error) the file is cut back to the end of its last whole line
  // and closed (and removed when no whole line is left), and every later call does nothing.
  // False once that has happened.
  bool Write(std::string_view lines);
  // The system's reason for the failed write ("No space left on device"); empty before one.
  const std::string& Failure() const { return failure_; }
  // The file's path, as it was made.
  const std::string& Path() const { return path_; }

 private:
  // Cuts the file back to the whole lines of what was written and closes it, keeping the reason.
  void Stop(std::string_view written, int error);

  std::string path_;
  int fd_ = -1;
  std::int64_t wholeBytes_ = 0;  // the bytes of the whole lines in the file
  std::string failure_;
};
