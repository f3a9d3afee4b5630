// The browser build's folder served at /: a request's path is decoded, checked and resolved
// inside the folder, and nothing outside it is ever opened, whatever the path or the symbolic
// links in the folder say.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// A file of the folder, open for reading; its descriptor is closed with it.
class WebFile {
 public:
  // Takes the descriptor of a regular file of `size` bytes.
  WebFile(int fd, std::uint64_t size, std::string contentType)
      : fd_(fd), size_(size), contentType_(std::move(contentType)) {}
  ~WebFile();
  WebFile(WebFile&& other) noexcept;
  WebFile& operator=(WebFile&& other) noexcept;
  WebFile(const WebFile&) = delete;
  WebFile& operator=(const WebFile&) = delete;

  int Descriptor() const { return fd_; }
  std::uint64_t Size() const { return size_; }
  const std::string& ContentType() const { return contentType_; }

 private:
  int fd_;
  std::uint64_t size_;
  std::string contentType_;
};

// Why a path gives no file: 400 (a path no file has: a bad escape, a NUL or control byte, a
// ".." step) or 404 (no such file inside the folder).
struct WebRefusal {
  int Status;
  std::string Message;
};

class WebFolder {
 public:
  // The folder, resolved once; nothing is served when it cannot be.
  explicit WebFolder(const std::string& folder);

  // The file a request's path (as sent, before any '?') names: index.html for a folder.
  std::variant<WebFile, WebRefusal> Open(std::string_view target) const;

 private:
  // The file at a resolved name if it lies inside the folder and is a regular file.
  std::optional<WebFile> OpenInside(const std::string& name) const;

  std::string root_;  // the folder's real path, without a trailing slash
};

// The content type of a file, by its name's extension.
std::string ContentTypeOf(std::string_view name);
