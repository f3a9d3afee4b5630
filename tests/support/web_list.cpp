// The browser build's list of files for a test's web folder (see web_list.h).
#include "web_list.h"

#include <fstream>
#include <regex>

#include <nlohmann/json.hpp>

#include "server/digest.h"
#include "server/web_folder.h"
#include "temp_folder.h"

void WriteWebList(const std::filesystem::path& folder, const std::vector<std::string>& names) {
  // The whole name must match: "app.0123456789abcdef.js" does, "index.html" does not.
  const std::regex hashed(R"(.*\.[0-9a-f]{16}\.[a-z]+)");
  nlohmann::json files = nlohmann::json::object();
  for (const std::string& name : names) {
    nlohmann::json encodings = nlohmann::json::object();
    for (const auto& [coding, suffix] : {std::pair{"br", ".br"}, {"gzip", ".gz"}, {"identity", ""}}) {
      const std::filesystem::path file = folder / (name + suffix);
      // A coding without a file is left out; a name with no file at all is still listed, with
      // empty encodings.
      if (!std::filesystem::exists(file)) continue;
      // The digest is of the bytes as stored, so the .br and .gz copies get entity tags of their
      // own. The tag keeps 32 of the 64 hex digits, inside the quotes HTTP requires.
      const std::string digest = Sha256Hex(FileBytes(file));
      encodings[coding] = {{"file", name + suffix}, {"sha256", digest}, {"etag", "\"" + digest.substr(0, 32) + "\""}};
    }
    const char* cacheControl = std::regex_match(name, hashed) ? "public, max-age=31536000, immutable" : "no-cache";
    files[name] = {{"type", ContentTypeOf(name)}, {"cacheControl", cacheControl}, {"encodings", encodings}};
  }
  // The temporary stream closes at the end of this statement, so the file is complete on return.
  std::ofstream(folder / "files.json") << nlohmann::json{{"version", 1}, {"files", files}}.dump(1) << '\n';
}
