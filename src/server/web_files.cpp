// The browser build's list of files (see web_files.h).
#include "server/web_files.h"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

constexpr std::size_t kMostNameBytes = 255;
constexpr std::size_t kMostHeaderBytes = 256;
constexpr std::size_t kMostFiles = 10000;
// The codings a list may hold, in the order preferred on equal weight.
constexpr std::string_view kCodings[] = {"br", "gzip", "identity"};

// Whether a name may stand in the list: a file of the folder itself (no folder, no dot first,
// letters, digits, '.', '-' and '_' only), so that no listed name leads anywhere else.
bool SoundName(std::string_view name) {
  if (name.empty() || name.size() > kMostNameBytes || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
  });
}

// Whether a text may go out as a header's value: visible ASCII and spaces, no line break.
bool SoundHeader(std::string_view value) {
  return !value.empty() && value.size() <= kMostHeaderBytes &&
         std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// Whether a text is 64 lower-case hex digits.
bool SoundSha256(std::string_view digest) {
  return digest.size() == 64 && std::all_of(digest.begin(), digest.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
  });
}

// Whether a text is a strong entity tag: a quoted run of the bytes RFC 9110 allows in one.
bool SoundETag(std::string_view tag) {
  if (tag.size() < 3 || tag.size() > 130 || tag.front() != '"' || tag.back() != '"') return false;
  return std::all_of(tag.begin() + 1, tag.end() - 1, [](char c) { return c >= 0x23 && c <= 0x7E; });
}

// A string member of an object, or nothing when it is missing or not a string.
std::optional<std::string> Text(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// One encoding of a file read and checked, or what is wrong with it.
std::variant<WebEncoding, std::string> ReadEncoding(const std::string& coding, const json& value) {
  if (std::find(std::begin(kCodings), std::end(kCodings), coding) == std::end(kCodings)) {
    return "an encoding other than br, gzip or identity";
  }
  if (!value.is_object()) return "encoding " + coding + " is not an object";
  WebEncoding encoding{coding, Text(value, "file").value_or(""), Text(value, "sha256").value_or(""),
                       Text(value, "etag").value_or("")};
  if (!SoundName(encoding.File)) return "encoding " + coding + " has no sound \"file\" (a name in the folder)";
  if (!SoundSha256(encoding.Sha256)) return "encoding " + coding + " has no \"sha256\" of 64 hex digits";
  if (!SoundETag(encoding.ETag)) return "encoding " + coding + " has no \"etag\" in double quotes";
  return encoding;
}

// One served name's entry read and checked, or what is wrong with it.
std::variant<WebListed, std::string> ReadListed(const json& value) {
  if (!value.is_object()) return std::string("is not an object");
  WebListed listed{Text(value, "type").value_or(""), Text(value, "cacheControl").value_or(""), {}};
  if (!SoundHeader(listed.ContentType)) return std::string("has no sound \"type\"");
  if (!SoundHeader(listed.CacheControl)) return std::string("has no sound \"cacheControl\"");
  const auto encodings = value.find("encodings");
  if (encodings == value.end() || !encodings->is_object()) return std::string("has no \"encodings\" object");
  for (const std::string_view coding : kCodings) {
    const auto found = encodings->find(coding);
    if (found == encodings->end()) continue;
    auto read = ReadEncoding(std::string(coding), *found);
    if (auto* wrong = std::get_if<std::string>(&read)) return *wrong;
    listed.Encodings.push_back(std::move(std::get<WebEncoding>(read)));
  }
  if (listed.Encodings.size() != encodings->size()) return std::string("has an encoding other than br, gzip or identity");
  if (listed.Encodings.empty() || listed.Encodings.back().Coding != "identity") {
    return std::string("has no identity encoding");
  }
  return listed;
}

// The weight (q-value, 0 to 1000) an Accept-Encoding header gives a coding; -1 when it names
// neither it nor "*".
int WeightOf(std::string_view header, std::string_view coding) {
  int named = -1;
  int any = -1;
  std::size_t start = 0;
  while (start <= header.size()) {
    const std::size_t end = std::min(header.find(',', start), header.size());
    std::string_view part = header.substr(start, end - start);
    start = end + 1;
    const std::size_t semicolon = part.find(';');
    std::string_view name = part.substr(0, semicolon);
    const auto trim = [](std::string_view text) {
      while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
      while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
      return text;
    };
    name = trim(name);
    int weight = 1000;
    if (semicolon != std::string_view::npos) {
      std::string_view q = trim(part.substr(semicolon + 1));
      if (q.size() < 3 || (q[0] != 'q' && q[0] != 'Q') || q[1] != '=') continue;  // not a weight: ignored
      q.remove_prefix(2);
      if (q.empty() || (q[0] != '0' && q[0] != '1') || (q.size() > 1 && q[1] != '.') || q.size() > 5) continue;
      weight = (q[0] - '0') * 1000;
      int scale = 100;
      for (std::size_t i = 2; i < q.size(); ++i, scale /= 10) {
        if (q[i] < '0' || q[i] > '9') {
          weight = -1;
          break;
        }
        weight += (q[i] - '0') * scale;
      }
      if (weight < 0 || weight > 1000) continue;
    }
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == coding || (coding == "gzip" && lower == "x-gzip")) named = std::max(named, weight);
    if (lower == "*") any = std::max(any, weight);
  }
  return named >= 0 ? named : any;
}

}  // namespace

std::variant<WebFileList, std::string> ReadWebFileList(std::string_view text) {
  const json document = json::parse(text, nullptr, false);
  if (document.is_discarded()) return std::string("not JSON");
  if (!document.is_object()) return std::string("not a JSON object");
  const auto version = document.find("version");
  if (version == document.end() || !version->is_number_integer() || *version != 1) {
    return std::string("no \"version\": 1");
  }
  const auto files = document.find("files");
  if (files == document.end() || !files->is_object()) return std::string("no \"files\" object");
  if (files->size() > kMostFiles) return std::string("more than 10000 files");
  WebFileList list;
  for (const auto& [name, value] : files->items()) {
    if (!SoundName(name)) return "the name \"" + name.substr(0, 64) + "\" is not a file of the folder";
    auto read = ReadListed(value);
    if (auto* wrong = std::get_if<std::string>(&read)) return name + " " + *wrong;
    list.emplace(name, std::move(std::get<WebListed>(read)));
  }
  if (!list.contains("index.html")) return std::string("no index.html");
  return list;
}

std::vector<const WebEncoding*> EncodingsToTry(const WebListed& listed, std::string_view acceptEncoding) {
  std::vector<std::pair<int, const WebEncoding*>> weighed;
  for (const WebEncoding& encoding : listed.Encodings) {
    if (encoding.Coding == "identity") continue;
    const int weight = WeightOf(acceptEncoding, encoding.Coding);
    if (weight > 0) weighed.emplace_back(weight, &encoding);
  }
  // Listed br before gzip: a stable sort keeps that order on equal weights.
  std::stable_sort(weighed.begin(), weighed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<const WebEncoding*> order;
  const int identity = WeightOf(acceptEncoding, "identity");
  for (const auto& [weight, encoding] : weighed) {
    if (identity > weight) break;  // the client prefers the file plain
    order.push_back(encoding);
  }
  order.push_back(&listed.Encodings.back());
  return order;
}
