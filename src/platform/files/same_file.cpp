// Whether two names given to a program lead to one file (see same_file.h).
#include "platform/files/same_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Symbolic links deeper than this are left as they are (the system itself gives up sooner).
constexpr int kMaxLinks = 40;

// The path a name leads to: absolute, normalised, its links followed, also a last link to a
// file that does not exist yet.
fs::path PathLedTo(const std::string& name) {
  std::error_code error;
  fs::path path = fs::absolute(name, error);
  if (error) return fs::path(name).lexically_normal();
  for (int links = 0; links < kMaxLinks && fs::is_symlink(fs::symlink_status(path, error));
       ++links) {
    const fs::path target = fs::read_symlink(path, error);
    if (error) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  const fs::path canonical = fs::weakly_canonical(path, error);
  return error ? path.lexically_normal() : canonical;
}

}  // namespace

bool NameOneFile(const std::string& first, const std::string& second) {
  struct stat a {};
  struct stat b {};
  if (stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  }
  return PathLedTo(first) == PathLedTo(second);
}
