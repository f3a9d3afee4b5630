// Fuzzing the parts of a request the HTTP layer reads itself: a Range header against a file's
// size, X-Forwarded-For and the trusted-proxy list, the percent-decoded query, and a path in
// the web folder. Any bytes give a part inside the file or none, a client that is an address,
// a decoded value or nothing, and a path refused or a file inside the folder.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <variant>

#include "server/byte_ranges.h"
#include "server/trusted_proxies.h"
#include "server/url_text.h"
#include "server/web_folder.h"

namespace {

constexpr std::size_t kLongestInput = 1 << 12;

void CheckRange(std::string_view header, std::uint64_t size) {
  const ByteRange range = ReadByteRange(header, size);
  if (range.Answer == ByteRange::Kind::Part && (range.First > range.Last || range.Last >= size)) std::abort();
}

void CheckForwarded(std::string_view list, std::string_view forwarded) {
  TrustedProxies proxies;
  proxies.Add(list);
  proxies.Add("127.0.0.1");
  const std::string client = proxies.ClientOf("127.0.0.1", forwarded);
  if (!ReadAddress(client)) std::abort();
  // A peer that is not a proxy is its own client, whatever it forwards.
  TrustedProxies loopback;
  loopback.Add("127.0.0.1");
  if (loopback.ClientOf("192.0.2.1", forwarded) != "192.0.2.1") std::abort();
}

// A small web folder made once and removed at exit: a page, a file in a subfolder, a link to it
// and a link that leads out to a secret beside the folder.
struct FuzzWebFolder {
  FuzzWebFolder() {
    char name[] = "/tmp/pathloom-fuzz-web-XXXXXX";
    if (mkdtemp(name) == nullptr) std::abort();
    root = name;
    std::filesystem::create_directories(root / "web" / "sub");
    std::ofstream(root / "secret.txt") << "secret";
    std::ofstream(root / "web" / "index.html") << "page";
    std::ofstream(root / "web" / "sub" / "file.js") << "script";
    std::filesystem::create_symlink("sub/file.js", root / "web" / "inside.js");
    std::filesystem::create_symlink("../secret.txt", root / "web" / "outside.txt");
  }
  ~FuzzWebFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  FuzzWebFolder(const FuzzWebFolder&) = delete;
  FuzzWebFolder& operator=(const FuzzWebFolder&) = delete;

  std::filesystem::path root;
};

// The bytes of an opened file.
std::string BytesOf(const WebFile& file) {
  std::string bytes(file.Size(), '\0');
  if (pread(file.Descriptor(), bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) std::abort();
  return bytes;
}

// A path is refused with a reason, or gives one of the folder's own files, never the secret
// outside it; a folder that does not exist refuses every path.
void CheckPath(std::string_view path) {
  static const WebFolder nowhere("/nonexistent/pathloom-web");
  static const FuzzWebFolder made;
  static const WebFolder folder((made.root / "web").string());
  const auto refusedThere = nowhere.Open(path, "gzip, br");
  if (std::get_if<WebRefusal>(&refusedThere) == nullptr) std::abort();
  const auto opened = folder.Open(path, "gzip, br");
  if (const auto* refusal = std::get_if<WebRefusal>(&opened)) {
    if ((refusal->Status != 400 && refusal->Status != 404) || refusal->Message.empty()) std::abort();
    return;
  }
  const std::string bytes = BytesOf(std::get<WebFile>(opened));
  if (bytes != "page" && bytes != "script") std::abort();
}

}  // namespace

// The input is split at its first newline: a header or list, then the rest.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLongestInput) return -1;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t split = text.find('\n');
  const std::string_view first = text.substr(0, split);
  const std::string_view rest = split == std::string_view::npos ? std::string_view() : text.substr(split + 1);
  for (const std::uint64_t fileSize : {0ull, 1ull, 743424ull}) CheckRange(first, fileSize);
  CheckForwarded(first, rest);
  if (const auto value = QueryValue(text, "n"); value && value->size() > text.size()) std::abort();
  CheckPath(text);
  return 0;
}
