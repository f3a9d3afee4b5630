// Whether two names given to a program lead to one file (see same_file.h).
#include "platform/files/same_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "platform/files/safe_file.h"
#include "platform/machine/fatal_error.h"

namespace {

namespace fs = std::filesystem;

// The path a name leads to: absolute, normalised, its links followed (LinkTarget), also a last
// link to a file that does not exist yet; a loop of links, or a link that cannot be read, is
// left as it is named.
fs::path PathLedTo(const std::string& name) {
  std::error_code error;
  fs::path path = fs::absolute(name, error);
  if (error) return fs::path(name).lexically_normal();
  try {
    path = LinkTarget(path.string());
  } catch (const FatalError&) {
    // Left as it is named.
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
