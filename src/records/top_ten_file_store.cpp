// The top ten kept in a file between runs (--scores FILE): read at start, saved after a change.
#include "records/top_ten_file_store.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/fatal_error.h"
#include "platform/safe_file.h"
#include "records/top_ten_file.h"

namespace {

// A sound table is a few hundred bytes; a much larger file is not one, and is not read whole.
constexpr std::size_t kMaxTopTenFileBytes = 4096;

}  // namespace

std::optional<TopTen> TopTenFileStore::Load() {
  struct stat status {};
  if (stat(path_.c_str(), &status) != 0) {
    if (errno == ENOENT) return std::nullopt;
    messages_ << path_ << ": cannot read the top ten: " << std::strerror(errno)
              << "; starting from the placeholders, and this run saves nothing\n";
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
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
      problem = std::string("cannot read it: ") + std::strerror(errno);
    } else {
      try {
        return ParseTopTenText(text);
      } catch (const FatalError& error) {
        problem = std::string("damaged, ") + error.what();
      }
    }
  }
  messages_ << path_ << ": " << problem << "; starting from the placeholders\n";
  SetAside();
  return std::nullopt;
}

void TopTenFileStore::SetAside() {
  try {
    const std::string aside = SetFileAside(path_);
    messages_ << path_ << ": the old file is kept as " << aside << "\n";
  } catch (const FatalError& error) {
    messages_ << error.what() << "; the top ten of this run is not saved\n";
    saving_ = false;
  }
}

void TopTenFileStore::Save(const TopTen& table) {
  if (!saving_) return;
  try {
    ReplaceFileAtomically(path_, TopTenText(table));
  } catch (const FatalError& error) {
    messages_ << error.what() << "\n";
  }
}
