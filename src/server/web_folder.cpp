// The browser build's folder served at / (see web_folder.h).
#include "server/web_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "server/url_text.h"

namespace {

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
    : fd_(other.fd_), size_(other.size_), contentType_(std::move(other.contentType_)) {
  other.fd_ = -1;
}

WebFile& WebFile::operator=(WebFile&& other) noexcept {
  if (this == &other) return *this;
  if (fd_ >= 0) ::close(fd_);
  fd_ = other.fd_;
  size_ = other.size_;
  contentType_ = std::move(other.contentType_);
  other.fd_ = -1;
  return *this;
}

WebFolder::WebFolder(const std::string& folder) : root_(RealPath(folder).value_or("")) {}

std::variant<WebFile, WebRefusal> WebFolder::Open(std::string_view target) const {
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
  return WebFile(fd, static_cast<std::uint64_t>(info.st_size), ContentTypeOf(*real));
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
