// The browser build's folder served at /: a request's path is decoded, checked and resolved
// inside the folder, and nothing outside it is ever opened, whatever the path or the symbolic
// links in the folder say. A name in the build's list (files.json, web_files.h) goes out as
// the list says: its best encoding the client accepts, its type, its Cache-Control and its
// ETag; any other file of the folder goes out plain, to be checked again at every use.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "server/web_files.h"

// How a file goes out besides its bytes.
struct WebFileHeaders {
  std::string ContentType;
  std::string CacheControl = "no-cache";
  std::string ContentEncoding;  // empty for the file as it is
  std::string ETag;             // empty when the file's bytes are not the list's
  bool Listed = false;          // chosen by the client's Accept-Encoding: the answer varies with it
};

// A file of the folder, open for reading; its descriptor is closed with it.
class WebFile {
 public:
  // Takes the descriptor of a regular file of `size` bytes.
  WebFile(int fd, std::uint64_t size, WebFileHeaders headers)
      : fd_(fd), size_(size), headers_(std::move(headers)) {}
  ~WebFile();
  WebFile(WebFile&& other) noexcept;
  WebFile& operator=(WebFile&& other) noexcept;
  WebFile(const WebFile&) = delete;
  WebFile& operator=(const WebFile&) = delete;

  int Descriptor() const { return fd_; }
  std::uint64_t Size() const { return size_; }
  const WebFileHeaders& Headers() const { return headers_; }
  // Sets how the file goes out.
  void SetHeaders(WebFileHeaders headers) { headers_ = std::move(headers); }

 private:
  int fd_;
  std::uint64_t size_;
  WebFileHeaders headers_;
};

// Why a path gives no file: 400 (a path no file has: a bad escape, a NUL or control byte, a
// ".." step) or 404 (no such file inside the folder).
struct WebRefusal {
  int Status;
  std::string Message;
};

class WebFolder {
 public:
  // The folder, resolved once, and its list; nothing is served when the folder cannot be
  // resolved, and only unlisted files when the list cannot be read (ListProblem says why).
  explicit WebFolder(const std::string& folder);

  // The file a request's path (as sent, before any '?') names: index.html for a folder; for a
  // listed name, its best encoding for the request's Accept-Encoding.
  std::variant<WebFile, WebRefusal> Open(std::string_view target, std::string_view acceptEncoding) const;

 private:
  // The file at a resolved name if it lies inside the folder and is a regular file.
  std::optional<WebFile> OpenInside(const std::string& name) const;
  // The listed name's best encoding that can be opened, with its headers.
  std::optional<WebFile> OpenListed(const WebListed& listed, std::string_view acceptEncoding) const;
  // The list's entry of a name, the list read again first when files.json changed.
  std::optional<WebListed> Listed(const std::string& name) const;
  // Whether an open file's bytes are the listed digest's (read again only when it changed).
  bool Matches(const WebFile& file, const WebEncoding& encoding) const;

  // The state of a file by which a change is seen: device, inode, size and modification time.
  struct Seen {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = -1;
    std::int64_t ModifiedNanos = 0;
    // Whether two states are the same.
    bool operator==(const Seen&) const = default;
  };
  // Its state from a descriptor.
  static Seen SeenOf(int fd);

  std::string root_;  // the folder's real path, without a trailing slash
  mutable std::mutex mutex_;                                       // guards the list and the digests
  mutable WebFileList list_;                                       // the last sound list read
  mutable Seen listSeen_;                                          // files.json as last read
  mutable std::map<std::string, std::pair<Seen, std::string>> digests_;  // file: state, SHA-256
};

// What is wrong with the list of the folder (DIR/files.json), or nothing when it is sound.
std::optional<std::string> WebListProblem(const std::string& folder);

// The content type of a file, by its name's extension.
std::string ContentTypeOf(std::string_view name);
