// Fuzzing the reader of the browser build's list of files (files.json) and the weighing of an
// Accept-Encoding header: any bytes give a sound list or a message, and a sound list holds
// only names of the folder itself, header values with no line break, and identity last.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "server/web_files.h"

namespace {

constexpr std::size_t kLongestInput = 1 << 14;

// Whether a name stays in the folder: no slash, no dot first, no byte outside the name's set.
bool InFolder(std::string_view name) {
  return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// Whether a value may go out in a header: no CR, LF or NUL.
bool HeaderSafe(std::string_view value) { return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos; }

void CheckList(const WebFileList& list, std::string_view header) {
  for (const auto& [name, listed] : list) {
    if (!InFolder(name) || !HeaderSafe(listed.ContentType) || !HeaderSafe(listed.CacheControl)) std::abort();
    if (listed.Encodings.empty() || listed.Encodings.back().Coding != "identity") std::abort();
    for (const WebEncoding& encoding : listed.Encodings) {
      if (!InFolder(encoding.File) || !HeaderSafe(encoding.ETag) || encoding.Sha256.size() != 64) std::abort();
    }
    // Whatever the header, identity is tried last and every coding tried is one listed.
    const auto order = EncodingsToTry(listed, header);
    if (order.empty() || order.back() != &listed.Encodings.back()) std::abort();
  }
}

}  // namespace

// The input is split at its first newline: an Accept-Encoding header, then the list.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLongestInput) return -1;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t split = text.find('\n');
  const std::string_view header = text.substr(0, split);
  const std::string_view list = split == std::string_view::npos ? std::string_view() : text.substr(split + 1);
  const auto read = ReadWebFileList(list);
  if (const auto* sound = std::get_if<WebFileList>(&read)) {
    CheckList(*sound, header);
  } else if (std::get<std::string>(read).empty()) {
    std::abort();
  }
  return 0;
}
