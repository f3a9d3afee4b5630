// The browser build's list of files (files.json, written by scripts/web_site.mjs at build time
// and read by both of the project's servers): each name served, its content type, its
// Cache-Control, and for each encoding (br, gzip, identity) the file holding it, its SHA-256 and
// its strong ETag. The list alone says how a file goes out, so that the two servers precompress
// and validate alike; here it is read and checked, and an Accept-Encoding header is weighed.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// One encoding of a served file: the file of the folder that holds it, as listed.
struct WebEncoding {
  std::string Coding;  // "br", "gzip" or "identity"
  std::string File;    // the file's name in the folder
  std::string Sha256;  // 64 lower-case hex digits of its bytes
  std::string ETag;    // the strong validator, quotes included
};

// A served name's entry.
struct WebListed {
  std::string ContentType;
  std::string CacheControl;
  std::vector<WebEncoding> Encodings;  // identity always among them
};

// The list: served name to entry.
using WebFileList = std::map<std::string, WebListed, std::less<>>;

// The list read from files.json's text, or what is wrong with it.
std::variant<WebFileList, std::string> ReadWebFileList(std::string_view text);

// The codings of a listed file to try, best first, for an Accept-Encoding header (q-values
// weighed; on equal weight br before gzip before identity): the encodings the client accepts,
// then identity whatever the header says, as a file is better sent plain than refused.
std::vector<const WebEncoding*> EncodingsToTry(const WebListed& listed, std::string_view acceptEncoding);
