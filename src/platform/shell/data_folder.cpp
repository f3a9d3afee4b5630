// Finding and entering the game's asset folder (see data_folder.h).
#include "platform/shell/data_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/machine/fatal_error.h"

namespace fs = std::filesystem;

namespace {

void Enter(const fs::path& folder) {
  std::error_code error;
  fs::current_path(folder, error);
  if (error) {
    throw FatalError(folder.string() + ": cannot enter the asset folder (" + error.message() + ")");
  }
}

// Refuses a folder named by --data that lacks one of the files every start reads, naming the
// folder with the file, so that the message says which --data was wrong.
void RequireStartFiles(const std::string& given) {
  for (const char* file : {"HAETTEN.FNT", "tileset.dat"}) {
    const fs::path path = fs::path(given) / file;
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
      throw FatalError("--data " + given + ": no game assets: " + path.string() + " (" +
                       std::strerror(errno) + ")");
    }
  }
}

}  // namespace

void RequireFolder(const std::string& option, const std::string& folder) {
  // Looked at as the system sees it, so that the message gives the system's reason.
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0) {
    const int error = errno;
    const bool missing = error == ENOENT || error == ENOTDIR;
    throw FatalError(option + " " + folder + ": " + (missing ? "no such folder" : "cannot look at it") +
                     " (" + std::strerror(error) + ")");
  }
  if (!S_ISDIR(status.st_mode)) {
    throw FatalError(option + " " + folder + ": not a folder (" + std::strerror(ENOTDIR) + ")");
  }
}

bool HoldsGameAssets(const fs::path& folder) {
  std::error_code error;
  // The error_code overloads make a folder that is missing or cannot be looked at count as false
  // instead of throwing, so the search goes on to the next.
  return fs::is_regular_file(folder / "HAETTEN.FNT", error) &&
         fs::is_regular_file(folder / "tileset.dat", error);
}

std::vector<fs::path> KnownDataFolders() {
  std::vector<fs::path> folders;
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  // The link names the running binary itself, whatever the current folder; when it cannot be read,
  // only the build's folder is offered.
  if (!error) folders.push_back((program.parent_path() / PATHLOOM_INSTALLED_DATA_FROM_BINARY).lexically_normal());
  folders.emplace_back(PATHLOOM_BUILD_DATA_DIR);
  return folders;
}

void EnterDataFolder(const std::optional<std::string>& given,
                     const std::vector<fs::path>& known) {
  if (given) {
    RequireFolder("--data", *given);
    RequireStartFiles(*given);
    Enter(*given);
    return;
  }
  std::error_code error;
  const fs::path current = fs::current_path(error);
  if (!error && HoldsGameAssets(current)) return;
  std::string looked = error ? std::string("the current folder") : current.string();
  for (const fs::path& folder : known) {
    if (HoldsGameAssets(folder)) {
      Enter(folder);
      return;
    }
    looked += ", " + folder.string();
  }
  throw FatalError("no game assets (HAETTEN.FNT and tileset.dat) in " + looked +
                   "; name their folder with --data DIR");
}
