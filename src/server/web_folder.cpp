// The browser build's folder served at / (see web_folder.h).
#include "server/web_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <vector>

#include "server/digest.h"
#include "server/url_text.h"

namespace {

constexpr char kListName[] = "files.json";
constexpr std::size_t kMostListBytes = 4 << 20;

// Every byte of an open file, read from its start; nothing past `most` bytes or on a failure.
std::optional<std::string> BytesOf(int fd, std::size_t most) {
  std::string bytes;
  char chunk[65536];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd, chunk, sizeof chunk, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(got));
    at += got;
    if (bytes.size() > most) return std::nullopt;
  }
}

// The real path of a name, symbolic links followed; nothing when it does not exist.
std::optional<std::string> RealPath(const std::string& name) {
  char* real = realpath(name.c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  std::string resolved(real);
  std::free(real);
  return resolved;
}

// Whether a byte may stand in a name the server serves: no NUL, control byte or backslash.
bool NameByte(unsigned char c) { return c >= 0x20 && c != 0x7F && c != '\\'; }

}  // namespace

WebFile::~WebFile() {
  if (fd_ >= 0) ::close(fd_);
}

WebFile::WebFile(WebFile&& other) noexcept
    : fd_(other.fd_), size_(other.size_), headers_(std::move(other.headers_)) {
  other.fd_ = -1;
}

WebFile& WebFile::operator=(WebFile&& other) noexcept {
  if (this == &other) return *this;
  if (fd_ >= 0) ::close(fd_);
  fd_ = other.fd_;
  size_ = other.size_;
  headers_ = std::move(other.headers_);
  other.fd_ = -1;
  return *this;
}

WebFolder::WebFolder(const std::string& folder) : root_(RealPath(folder).value_or("")) {
  if (!root_.empty()) Listed(kListName);
}

std::variant<WebFile, WebRefusal> WebFolder::Open(std::string_view target, std::string_view acceptEncoding) const {
  const auto decoded = PercentDecoded(target, false);
  if (!decoded) return WebRefusal{400, "the address holds an escape that is not %XX"};
  if (decoded->empty() || decoded->front() != '/') return WebRefusal{400, "the address is not a path"};
  std::string relative;
  std::size_t start = 1;
  while (start <= decoded->size()) {
    const std::size_t end = std::min(decoded->find('/', start), decoded->size());
    const std::string_view step = std::string_view(*decoded).substr(start, end - start);
    for (const char c : step) {
      if (!NameByte(static_cast<unsigned char>(c))) return WebRefusal{400, "the address holds a byte no file name has"};
    }
    if (step == "..") return WebRefusal{400, "the address steps out of its folder"};
    if (!step.empty() && step != ".") relative += "/" + std::string(step);
    start = end + 1;
  }
  if (root_.empty()) return WebRefusal{404, "no such page"};
  const bool folder = decoded->back() == '/';
  // The list names the files of the folder itself (the build is flat).
  const std::string name = relative.empty() ? "index.html" : relative.substr(1);
  if (name.find('/') == std::string::npos && (!folder || relative.empty())) {
    if (const auto listed = Listed(name)) {
      if (auto file = OpenListed(*listed, acceptEncoding)) return std::move(*file);
      return WebRefusal{404, "no such page"};
    }
  }
  std::optional<WebFile> file;
  if (!folder) file = OpenInside(root_ + relative);
  if (!file) {
    struct stat info{};
    if (folder || (stat((root_ + relative).c_str(), &info) == 0 && S_ISDIR(info.st_mode))) {
      file = OpenInside(root_ + relative + "/index.html");
    }
  }
  if (!file) return WebRefusal{404, "no such page"};
  return std::move(*file);
}

std::optional<WebFile> WebFolder::OpenInside(const std::string& name) const {
  // The name resolved, every link followed, must still lie in the folder; the file is then
  // opened by that resolved name, refusing a link put in its place meanwhile.
  const auto real = RealPath(name);
  if (!real || !real->starts_with(root_ + "/")) return std::nullopt;
  const int fd = ::open(real->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat info{};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  WebFileHeaders headers;
  headers.ContentType = ContentTypeOf(*real);
  return WebFile(fd, static_cast<std::uint64_t>(info.st_size), std::move(headers));
}

WebFolder::Seen WebFolder::SeenOf(int fd) {
  struct stat info{};
  if (fstat(fd, &info) != 0) return {};
  return {info.st_dev, info.st_ino, info.st_size,
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

std::optional<WebListed> WebFolder::Listed(const std::string& name) const {
  // The list is read again when files.json changed (a new build put up beside the server);
  // one that cannot be read then leaves the last sound one in force.
  const auto file = OpenInside(root_ + "/" + kListName);
  std::lock_guard<std::mutex> lock(mutex_);
  if (file && SeenOf(file->Descriptor()) != listSeen_) {
    listSeen_ = SeenOf(file->Descriptor());
    const auto bytes = BytesOf(file->Descriptor(), kMostListBytes);
    auto read = ReadWebFileList(bytes.value_or(""));
    if (auto* list = std::get_if<WebFileList>(&read)) list_ = std::move(*list);
  }
  const auto found = list_.find(name);
  if (found == list_.end()) return std::nullopt;
  return found->second;
}

bool WebFolder::Matches(const WebFile& file, const WebEncoding& encoding) const {
  const Seen seen = SeenOf(file.Descriptor());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto known = digests_.find(encoding.File);
    if (known != digests_.end() && known->second.first == seen) return known->second.second == encoding.Sha256;
  }
  const auto bytes = BytesOf(file.Descriptor(), SIZE_MAX);
  if (!bytes) return false;
  const std::string digest = Sha256Hex(*bytes);
  std::lock_guard<std::mutex> lock(mutex_);
  digests_[encoding.File] = {seen, digest};
  return digest == encoding.Sha256;
}

std::optional<WebFile> WebFolder::OpenListed(const WebListed& listed, std::string_view acceptEncoding) const {
  for (const WebEncoding* encoding : EncodingsToTry(listed, acceptEncoding)) {
    auto file = OpenInside(root_ + "/" + encoding->File);
    if (!file) continue;  // a copy missing from the folder: the next one
    WebFileHeaders headers;
    headers.ContentType = listed.ContentType;
    headers.Listed = true;
    if (encoding->Coding != "identity") headers.ContentEncoding = encoding->Coding;
    // The list's validator and caching hold only for the bytes it lists: a file changed since
    // (a build half copied) goes out to be checked again at every use.
    if (Matches(*file, *encoding)) {
      headers.ETag = encoding->ETag;
      headers.CacheControl = listed.CacheControl;
    }
    file->SetHeaders(std::move(headers));
    return file;
  }
  return std::nullopt;
}

std::optional<std::string> WebListProblem(const std::string& folder) {
  const int fd = ::open((folder + "/" + kListName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return folder + "/" + kListName + ": cannot be opened (" + std::strerror(errno) +
           "); the browser build writes it (scripts/web_site.mjs)";
  }
  const auto bytes = BytesOf(fd, kMostListBytes);
  ::close(fd);
  if (!bytes) return folder + "/" + kListName + ": cannot be read, or is over 4 MB";
  const auto read = ReadWebFileList(*bytes);
  if (const auto* wrong = std::get_if<std::string>(&read)) return folder + "/" + kListName + ": " + *wrong;
  return std::nullopt;
}

std::string ContentTypeOf(std::string_view name) {
  static const std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html"},          {".htm", "text/html"},
      {".js", "text/javascript"},      {".mjs", "text/javascript"},
      {".css", "text/css"},            {".json", "application/json"},
      {".wasm", "application/wasm"},   {".data", "application/octet-stream"},
      {".png", "image/png"},           {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},         {".gif", "image/gif"},
      {".svg", "image/svg+xml"},       {".ico", "image/x-icon"},
      {".webp", "image/webp"},         {".txt", "text/plain"},
      {".webmanifest", "application/manifest+json"}, {".xml", "application/xml"},
      {".woff", "font/woff"},          {".woff2", "font/woff2"},
  };
  for (const auto& [extension, type] : kTypes) {
    if (name.ends_with(extension)) return std::string(type);
  }
  return "application/octet-stream";
}
