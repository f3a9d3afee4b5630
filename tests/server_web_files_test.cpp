// The browser build served as its list of files (files.json) says: the list read and checked,
// Accept-Encoding weighed with its q-values, and the real server over loopback sockets sending
// each name's best encoding with its type, Vary, Cache-Control and strong ETag, 304 to a client
// holding it, no validator for bytes the list does not hold, and no start without a sound list.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "server/web_files.h"
#include "server_process.h"
#include "temp_folder.h"
#include "web_list.h"

namespace {

const std::string kDigest(64, 'a');

// A list of one file, index.html, with the entry's JSON given.
std::string ListOf(const std::string& entry) { return R"({"version": 1, "files": {"index.html": )" + entry + "}}"; }

// An encoding's JSON.
std::string Encoding(const std::string& file, const std::string& digest = kDigest, const std::string& etag = R"(\"abc\")") {
  return R"({"file": ")" + file + R"(", "sha256": ")" + digest + R"(", "etag": ")" + etag + R"("})";
}

// A file entry's JSON with the encodings' JSON.
std::string Entry(const std::string& encodings, const std::string& type = "text/html") {
  return R"({"type": ")" + type + R"(", "cacheControl": "no-cache", "encodings": {)" + encodings + "}}";
}

// The request of a path with header lines.
std::string Get(const std::string& path, const std::string& headers = "") {
  return "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + headers + "\r\n";
}

// A header's value in an answer, "" when it has none.
std::string HeaderOf(const std::string& answer, const std::string& name) {
  const std::size_t at = answer.find("\r\n" + name + ": ");
  if (at == std::string::npos || at > answer.find("\r\n\r\n")) return "";
  const std::size_t start = at + name.size() + 4;
  return answer.substr(start, answer.find("\r\n", start) - start);
}

}  // namespace

TEST(WebFiles, AListIsReadOnlyWhenEveryPartOfItIsSound) {
  const std::string identity = R"("identity": )" + Encoding("index.html");
  struct Case {
    std::string Text;
    std::string Wrong;  // a part of the message, "" for a sound list
  };
  const std::vector<Case> cases = {
      {ListOf(Entry(identity)), ""},
      {ListOf(Entry(R"("br": )" + Encoding("index.html.br") + ", " + identity)), ""},
      {"[1]", "not a JSON object"},
      {"{", "not JSON"},
      {R"({"version": 2, "files": {}})", "version"},
      {R"({"version": 1, "files": {}})", "no index.html"},
      {ListOf(Entry(R"("br": )" + Encoding("index.html.br"))), "no identity encoding"},
      {ListOf(Entry(R"("zstd": )" + Encoding("index.html.zst") + ", " + identity)), "other than br, gzip or identity"},
      {ListOf(Entry(R"("identity": )" + Encoding("../secret.txt"))), "\"file\""},
      {ListOf(Entry(R"("identity": )" + Encoding(".hidden"))), "\"file\""},
      {ListOf(Entry(R"("identity": )" + Encoding("index.html", "ABC"))), "sha256"},
      {ListOf(Entry(R"("identity": )" + Encoding("index.html", kDigest, "abc"))), "etag"},
      {ListOf(Entry(identity, "text/html\\r\\nSet-Cookie: x=1")), "type"},
      {R"({"version": 1, "files": {"sub/index.html": )" + Entry(identity) + "}}", "not a file of the folder"},
  };
  for (const Case& c : cases) {
    const auto read = ReadWebFileList(c.Text);
    if (c.Wrong.empty()) {
      EXPECT_TRUE(std::holds_alternative<WebFileList>(read)) << c.Text << ": " << std::get<std::string>(read);
    } else {
      ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.Text;
      EXPECT_NE(std::get<std::string>(read).find(c.Wrong), std::string::npos) << std::get<std::string>(read);
    }
  }
}

TEST(WebFiles, AcceptEncodingIsWeighedWithItsQValues) {
  const WebListed listed{"text/html", "no-cache", {{"br", "a.br", kDigest, "\"1\""}, {"gzip", "a.gz", kDigest, "\"2\""},
                                                   {"identity", "a", kDigest, "\"3\""}}};
  struct Case {
    std::string Header;
    std::string Order;
  };
  const std::vector<Case> cases = {
      {"", "identity"},
      {"gzip, deflate, br", "br gzip identity"},
      {"gzip", "gzip identity"},
      {"br;q=0, gzip", "gzip identity"},
      {"br;q=0.5, gzip", "gzip br identity"},
      {"br;q=0.5, gzip;q=0.9", "gzip br identity"},
      {"BR; Q=0.8, GZIP;q=0.8", "br gzip identity"},
      {"*", "br gzip identity"},
      {"*;q=0.3, gzip", "gzip br identity"},
      {"identity, br;q=0.5", "identity"},
      {"br;q=2, gzip;q=x", "identity"},
      {"x-gzip", "gzip identity"},
  };
  for (const Case& c : cases) {
    std::string order;
    for (const WebEncoding* encoding : EncodingsToTry(listed, c.Header)) order += (order.empty() ? "" : " ") + encoding->Coding;
    EXPECT_EQ(order, c.Order) << c.Header;
  }
}

TEST(WebFiles, TheServerSendsEachListedFileAsItsListSays) {
  TempFolder folder;
  folder.Write("web/index.html", "<p>the page</p>");
  folder.Write("web/index.html.br", "page as brotli");
  folder.Write("web/game.0123456789abcdef.wasm", std::string("\0asm plain", 10));
  folder.Write("web/game.0123456789abcdef.wasm.br", "wasm as brotli");
  folder.Write("web/game.0123456789abcdef.wasm.gz", "wasm as gzip");
  folder.Write("web/manifest.webmanifest", "{}");
  const auto web = folder.path() / "web";
  WriteWebList(web, {"index.html", "manifest.webmanifest", "game.0123456789abcdef.wasm"});
  ServerProcess server(folder.path().string(), {"--web", web.string()});
  struct Case {
    std::string Path, Accept, Body, Encoding, Type, Cache;
  };
  const std::string forGood = "public, max-age=31536000, immutable";
  const std::vector<Case> cases = {
      {"/game.0123456789abcdef.wasm", "gzip, deflate, br", "wasm as brotli", "br", "application/wasm", forGood},
      {"/game.0123456789abcdef.wasm", "gzip", "wasm as gzip", "gzip", "application/wasm", forGood},
      {"/game.0123456789abcdef.wasm", "br;q=0.1, gzip", "wasm as gzip", "gzip", "application/wasm", forGood},
      {"/game.0123456789abcdef.wasm", "", std::string("\0asm plain", 10), "", "application/wasm", forGood},
      {"/", "br, gzip", "page as brotli", "br", "text/html", "no-cache"},  // no .gz: br or plain
      {"/index.html", "gzip", "<p>the page</p>", "", "text/html", "no-cache"},
      {"/manifest.webmanifest", "br", "{}", "", "application/manifest+json", "no-cache"},
  };
  for (const Case& c : cases) {
    const std::string answer = RawExchange(server.Port(), {Get(c.Path, c.Accept.empty() ? "" : "Accept-Encoding: " + c.Accept + "\r\n")});
    const std::string what = c.Path + " to " + c.Accept + ": " + answer;
    EXPECT_EQ(StatusOf(answer), 200) << what;
    EXPECT_EQ(BodyOf(answer), c.Body) << what;
    EXPECT_EQ(HeaderOf(answer, "Content-Encoding"), c.Encoding) << what;
    EXPECT_EQ(HeaderOf(answer, "Content-Type"), c.Type) << what;
    EXPECT_EQ(HeaderOf(answer, "Cache-Control"), c.Cache) << what;
    EXPECT_EQ(HeaderOf(answer, "Vary"), "Accept-Encoding") << what;
    const std::string etag = HeaderOf(answer, "ETag");
    ASSERT_EQ(etag.size(), 34u) << what;
    // A client holding these bytes is told so, with no body; another encoding's tag is not them.
    const std::string again = RawExchange(server.Port(), {Get(c.Path, (c.Accept.empty() ? "" : "Accept-Encoding: " + c.Accept + "\r\n") +
                                                                          "If-None-Match: \"other\", " + etag + "\r\n")});
    EXPECT_EQ(StatusOf(again), 304) << again;
    EXPECT_EQ(BodyOf(again), "") << again;
    EXPECT_EQ(HeaderOf(again, "ETag"), etag) << again;
    EXPECT_EQ(StatusOf(RawExchange(server.Port(), {Get(c.Path, "If-None-Match: \"other\"\r\n")})), 200);
  }
  // A range of the chosen encoding's bytes, with If-Range naming its ETag or another.
  const std::string wasm = RawExchange(server.Port(), {Get("/game.0123456789abcdef.wasm", "Accept-Encoding: gzip\r\n")});
  const std::string tag = HeaderOf(wasm, "ETag");
  for (const auto& [ifRange, status, body] : {std::tuple{tag, 206, std::string("as")}, {"\"other\"", 200, std::string("wasm as gzip")}}) {
    const std::string part = RawExchange(server.Port(), {Get("/game.0123456789abcdef.wasm", "Accept-Encoding: gzip\r\nRange: bytes=5-6\r\nIf-Range: " +
                                                                                                 ifRange + "\r\n")});
    EXPECT_EQ(StatusOf(part), status) << part;
    EXPECT_EQ(BodyOf(part), body) << part;
  }
  // Bytes changed since the list was written (a build half copied) go out with no validator,
  // to be asked for again; a copy missing goes to the next the client accepts.
  folder.Write("web/index.html", "<p>another page</p>");
  std::filesystem::remove(web / "game.0123456789abcdef.wasm.br");
  const std::string changed = RawExchange(server.Port(), {Get("/index.html")});
  EXPECT_EQ(BodyOf(changed), "<p>another page</p>");
  EXPECT_EQ(HeaderOf(changed, "ETag"), "") << changed;
  EXPECT_EQ(HeaderOf(changed, "Cache-Control"), "no-cache") << changed;
  const std::string fallen = RawExchange(server.Port(), {Get("/game.0123456789abcdef.wasm", "Accept-Encoding: br, gzip\r\n")});
  EXPECT_EQ(BodyOf(fallen), "wasm as gzip") << fallen;
}

TEST(WebFiles, TheServerDoesNotStartWithoutASoundList) {
  TempFolder folder;
  folder.Write("web/index.html", "<p>the page</p>");
  const ServerRun missing = RunServerCommand(folder.path().string(), "--listen 127.0.0.1:0 --web web");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("web/files.json: cannot be opened"), std::string::npos) << missing.err;
  folder.Write("web/files.json", R"({"version": 1, "files": {"index.html": {}}})");
  const ServerRun malformed = RunServerCommand(folder.path().string(), "--listen 127.0.0.1:0 --web web");
  EXPECT_EQ(malformed.status, 1);
  EXPECT_NE(malformed.err.find("web/files.json: index.html has no sound \"type\""), std::string::npos) << malformed.err;
}
