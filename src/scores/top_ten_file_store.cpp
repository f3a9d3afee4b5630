// The top ten kept in a file between runs (--scores FILE): read at start, saved after a change.
#include "scores/top_ten_file_store.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/files/asset_file.h"
#include "platform/machine/fatal_error.h"
#include "platform/files/safe_file.h"
#include "platform/files/terminal_text.h"
#include "scores/top_ten_file.h"

namespace {

// A sound table is a few hundred bytes; a much larger file is not one, and is not read whole.
constexpr std::size_t kMaxTopTenFileBytes = 4096;

}  // namespace

std::optional<TopTen> TopTenFileStore::Load() {
  struct stat status {};
  if (stat(path_.c_str(), &status) != 0) {
    if (errno == ENOENT) return std::nullopt;
    Report(path_ + ": cannot read the top ten: " + std::strerror(errno) +
           "; starting from the placeholders, and this run saves nothing");
    saving_ = false;  // neither read nor set aside: it may hold a table worth keeping
    return std::nullopt;
  }
  std::string problem;
  if (!S_ISREG(status.st_mode)) {
    problem = "not a regular file";
  } else if (static_cast<std::size_t>(status.st_size) > kMaxTopTenFileBytes) {
    problem = "too large for a top ten (" + std::to_string(status.st_size) + " bytes)";
  } else {
    std::ifstream in(path_, std::ios::binary);
    // A read the system fails (an I/O error) is a file that cannot be read, not an exception.
    std::optional<std::string> text;
    try {
      if (in.is_open()) text = ReadStream(in, path_);
    } catch (const FatalError&) {
    }
    if (!text) {
      problem = std::string("cannot read it: ") + std::strerror(errno);
    } else {
      try {
        return ParseTopTenText(*text);
      } catch (const FatalError& error) {
        problem = std::string("damaged, ") + error.what();
      }
    }
  }
  if (!saving_) {
    Report(path_ + ": " + problem + "; starting from the placeholders, the file left as it is");
    return std::nullopt;
  }
  Report(path_ + ": " + problem + "; starting from the placeholders");
  SetAside();
  return std::nullopt;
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
