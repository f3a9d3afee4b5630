// The hall of fame's HTTP layer run for real over loopback sockets: ranges that would build
// huge answers get the file once within a small memory, paths never lead out of the web folder,
// requests framed two ways are refused, pipelined requests are all answered up to the
// connection's limit before a clean close, the connection limits, and X-Forwarded-For believed
// from trusted proxies alone.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "server_process.h"
#include "temp_folder.h"
#include "web_list.h"
#include "won_session.h"

namespace {

constexpr std::size_t kFileBytes = 726 * 1024;  // the size of the browser build's wasm

// A GET of the path with the extra header lines, on a connection of its own.
std::string Request(const std::string& path, const std::string& headers = "", const std::string& method = "GET") {
  return method + " " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + headers + "\r\n";
}

// A file's bytes that tell their offsets apart.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i * 7 % 26);
  return bytes;
}

// A web folder with the game's file and a secret beside it, outside.
struct WebServer {
  explicit WebServer(const std::vector<std::string>& more = {})
      : file(Pattern(kFileBytes)), server(Make(folder, file, more)) {}
  static ServerProcess Make(const TempFolder& folder, const std::string& file, const std::vector<std::string>& more) {
    folder.Write("secret.txt", "not for the web");
    folder.Write("web/index.html", "<p>the game</p>");
    folder.Write("web/pathloom.wasm", file);
    folder.Write("web/sub/index.html", "<p>below</p>");
    std::filesystem::create_symlink("../secret.txt", folder.path() / "web/out.txt");
    std::filesystem::create_symlink(folder.path(), folder.path() / "web/up");
    std::filesystem::create_symlink("index.html", folder.path() / "web/again.html");
    WriteWebList(folder.path() / "web", {"index.html"});
    std::vector<std::string> arguments = {"--web", (folder.path() / "web").string(), "--rate-limit", "0"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return ServerProcess(folder.path().string(), arguments);
  }
  std::string Ask(const std::string& request) { return RawExchange(server.Port(), {request}); }

  TempFolder folder;
  std::string file;
  ServerProcess server;
};

// A range of 1,000 parts of the whole file: 3 KB asking for 1,000 copies.
std::string ThousandRanges() {
  std::string header = "Range: bytes=0-";
  for (int i = 1; i < 1000; ++i) header += ",0-";
  return header + "\r\n";
}

}  // namespace

TEST(HttpLayer, RangesAreServedOnceWithinASmallMemory) {
  WebServer web;
  const std::string size = std::to_string(kFileBytes);
  const struct {
    std::string range;
    int status;
    std::size_t first, length;  // the part of the file the body must be
  } cases[] = {
      {"bytes=10-19", 206, 10, 10},
      {"bytes=-5", 206, kFileBytes - 5, 5},
      {"bytes=700000-", 206, 700000, kFileBytes - 700000},
      {"bytes=" + size + "-", 416, 0, 0},
      {"bytes=0-0,1-1", 200, 0, kFileBytes},
      {"bytes=0-,0-", 200, 0, kFileBytes},
      {"bytes=5-1", 200, 0, kFileBytes},
      {"lines=0-5", 200, 0, kFileBytes},
  };
  for (const auto& c : cases) {
    const std::string answer = web.Ask(Request("/pathloom.wasm", "Range: " + c.range + "\r\n"));
    EXPECT_EQ(StatusOf(answer), c.status) << c.range;
    EXPECT_EQ(BodyOf(answer), web.file.substr(c.first, c.length)) << c.range;
  }
  EXPECT_NE(web.Ask(Request("/pathloom.wasm", "Range: bytes=10-19\r\n")).find("Content-Range: bytes 10-19/" + size),
            std::string::npos);
  // Sixteen requests of 1,000 ranges at once: each the file once, the server's memory small.
  const long before = web.server.PeakKilobytes();
  std::vector<std::string> answers(16);
  std::vector<std::thread> clients;
  for (std::string& answer : answers) {
    clients.emplace_back([&] { answer = RawExchange(web.server.Port(), {Request("/pathloom.wasm", ThousandRanges())}, 0, 20); });
  }
  for (std::thread& client : clients) client.join();
  for (const std::string& answer : answers) {
    EXPECT_EQ(StatusOf(answer), 200);
    EXPECT_EQ(BodyOf(answer).size(), kFileBytes);
  }
  // What they add stays well under one copy of the file per range; and the whole server under
  // 64 MB, where no sanitizer's shadow memory and quarantine come on top.
  EXPECT_LT(web.server.PeakKilobytes() - before, 32 * 1024);
#ifndef __SANITIZE_ADDRESS__
  EXPECT_LT(web.server.PeakKilobytes(), 64 * 1024);
#endif
}

// Paths that would leave the folder, bytes no file name has, and requests whose length is given
// two ways: none is served, and the connection is closed after each refusal.
TEST(HttpLayer, PathsStayInTheWebFolderAndEachRequestHasOneLength) {
  WebServer web;
  const std::string post = "POST /api/sessions HTTP/1.1\r\nHost: x\r\n";
  const struct {
    std::string request;
    int status;
    std::string body;  // what the body must be, for a 200
  } cases[] = {
      {Request("/"), 200, "<p>the game</p>"},
      {Request("/sub/"), 200, "<p>below</p>"},
      {Request("/sub"), 200, "<p>below</p>"},
      {Request("/again.html"), 200, "<p>the game</p>"},  // a link that stays inside
      {Request("/out.txt"), 404, ""},                   // a link that leads out
      {Request("/up/secret.txt"), 404, ""},
      {Request("/index.html%00.png"), 400, ""},
      {Request("/index%01.html"), 400, ""},
      {Request("/%zz"), 400, ""},
      {Request("/../secret.txt"), 400, ""},
      {Request("/sub/%2e%2e/%2e%2e/secret.txt"), 400, ""},
      {Request("/..%2fsecret.txt"), 400, ""},
      {Request("/no-such-file"), 404, ""},
      {post + "Content-Length: 5\r\nContent-Length: 50\r\n\r\nclock", 400, ""},
      {post + "Content-Length: 5\r\nContent-Length: 5\r\n\r\nclock", 400, ""},
      {post + "Content-Length: 5, 5\r\n\r\nclock", 400, ""},
      {post + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nclock\r\n0\r\n\r\n", 400, ""},
      {post + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n5\r\nclock\r\n0\r\n\r\n", 400, ""},
      {post + "Transfer-Encoding: gzip\r\n\r\n", 400, ""},
      {post + "Content-Length: 300000\r\n\r\n", 413, ""},
  };
  for (const auto& c : cases) {
    const std::string answer = web.Ask(c.request);
    EXPECT_EQ(StatusOf(answer), c.status) << c.request;
    EXPECT_EQ(answer.find("not for the web"), std::string::npos) << c.request;
    if (c.status == 200) {
      EXPECT_EQ(BodyOf(answer), c.body) << c.request;
      EXPECT_NE(answer.find("X-Pathloom-Hall-Of-Fame: 1\r\n"), std::string::npos) << c.request;
    } else {
      EXPECT_NE(answer.find("Connection: close\r\n"), std::string::npos) << c.request;
    }
  }
  // A client that waits to be asked for its body is asked, then answered.
  const std::string asked = RawExchange(web.server.Port(), {post + "Connection: close\r\nExpect: 100-continue\r\n"
                                                                  "Content-Length: 5\r\n\r\n", "clock"}, 0.3);
  EXPECT_TRUE(asked.starts_with("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 400 ")) << asked;
  const std::string head = web.Ask(Request("/pathloom.wasm", "", "HEAD"));
  EXPECT_EQ(StatusOf(head), 200);
  EXPECT_NE(head.find("Content-Length: " + std::to_string(kFileBytes) + "\r\n"), std::string::npos) << head;
  EXPECT_EQ(BodyOf(head), "");
}

// 150 requests sent at once on one connection: the first 100 are answered, the last of them
// saying it closes, and the connection then ends with its end of stream, not a reset.
TEST(HttpLayer, PipelinedRequestsAreAnsweredUpToTheLimitThenTheConnectionEndsCleanly) {
  WebServer web;
  std::string requests;
  for (int i = 0; i < 150; ++i) requests += "GET /api/deal HTTP/1.1\r\nHost: x\r\n\r\n";
  const int sock = ConnectFrom(web.server.Port());
  ASSERT_GE(sock, 0);
  ASSERT_EQ(send(sock, requests.data(), requests.size(), MSG_NOSIGNAL), static_cast<ssize_t>(requests.size()));
  std::string answers;
  ssize_t got = 0;
  do {
    pollfd fd{sock, POLLIN, 0};
    if (poll(&fd, 1, 5000) <= 0) break;
    char buffer[4096];
    got = recv(sock, buffer, sizeof buffer, 0);
    if (got > 0) answers.append(buffer, static_cast<std::size_t>(got));
  } while (got > 0);
  const int error = got < 0 ? errno : 0;
  close(sock);
  EXPECT_EQ(got, 0) << "the connection did not end cleanly: " << std::strerror(error);
  std::size_t count = 0;
  for (std::size_t at = answers.find("HTTP/1.1 200 OK"); at != std::string::npos; at = answers.find("HTTP/1.1 200 OK", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 100u);
  // Only the last answer says the connection closes.
  EXPECT_EQ(answers.find("Connection: close"), answers.rfind("Connection: close"));
  EXPECT_GT(answers.find("Connection: close"), answers.rfind("HTTP/1.1 200 OK"));
}

// One address holds at most its share of connections, the server at most its whole; a
// connection past either is answered at once and closed, and the places come free again.
TEST(HttpLayer, ConnectionsAreLimitedPerAddressAndInAll) {
  WebServer web({"--connections-per-address", "4", "--max-connections", "8"});
  const int before = web.server.Descriptors();
  // Waits until the server holds so many connections (it takes them in its own time).
  const auto holding = [&](int count) {
    for (int i = 0; i < 100 && web.server.Descriptors() != before + count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return web.server.Descriptors() - before;
  };
  std::vector<int> held;
  for (const char* from : {"127.0.0.5", "127.0.0.5", "127.0.0.5", "127.0.0.5", "127.0.0.6", "127.0.0.6",
                           "127.0.0.6", "127.0.0.6"}) {
    held.push_back(ConnectFrom(web.server.Port(), from));
  }
  ASSERT_EQ(holding(8), 8);
  EXPECT_EQ(StatusOf(RawExchange(web.server.Port(), {Request("/api/deal")}, 0, 5, "127.0.0.7")), 503);
  close(held.back());
  held.pop_back();
  ASSERT_EQ(holding(7), 7);
  EXPECT_EQ(StatusOf(RawExchange(web.server.Port(), {Request("/api/deal")}, 0, 5, "127.0.0.5")), 429);
  EXPECT_EQ(StatusOf(RawExchange(web.server.Port(), {Request("/api/deal")}, 0, 5, "127.0.0.7")), 200);
  for (const int sock : held) close(sock);
  EXPECT_EQ(holding(0), 0);
  EXPECT_EQ(StatusOf(RawExchange(web.server.Port(), {Request("/api/deal")}, 0, 5, "127.0.0.5")), 200);
}

// X-Forwarded-For names the client only when a trusted proxy sends it (the right-most address
// not itself a proxy); from anyone else it is ignored, and the rate limit counts the peer.
TEST(HttpLayer, ForwardedForIsBelievedFromTrustedProxiesAlone) {
  TempFolder folder;
  const WonSession won = MakeWonSession("Ada");
  ServerProcess server(folder.path().string(), {"--deal-clock", std::to_string(won.Clock), "--rate-limit", "1",
                                                "--trusted-proxy", "127.0.0.1", "--trusted-proxy", "10.1.0.0/16,::1"});
  const std::string lost = LostSessionTypingAName(won.Clock, "x");
  const auto send = [&](const std::string& from, const std::string& forwarded) {
    const std::string request = "POST /api/sessions HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" +
                                (forwarded.empty() ? "" : "X-Forwarded-For: " + forwarded + "\r\n") +
                                "Content-Length: " + std::to_string(lost.size()) + "\r\n\r\n" + lost;
    return StatusOf(RawExchange(server.Port(), {request}, 0, 20, from));
  };
  const struct {
    const char* from;
    std::string forwarded;
    int status;
  } cases[] = {
      {"127.0.0.1", "192.0.2.1", 200},
      {"127.0.0.1", "192.0.2.1", 429},
      {"127.0.0.1", "192.0.2.2", 200},
      {"127.0.0.1", "192.0.2.2, 10.1.2.3", 429},   // the proxy's own hop is skipped
      {"127.0.0.1", "192.0.2.2, 192.0.2.3", 200},  // the right-most is the one the proxy saw
      {"127.0.0.1", "", 200},                      // the proxy's own request
      {"127.0.0.2", "192.0.2.9", 200},             // not a proxy: its own address counts
      {"127.0.0.2", "192.0.2.10", 429},
  };
  for (const auto& c : cases) EXPECT_EQ(send(c.from, c.forwarded), c.status) << c.from << " " << c.forwarded;
  EXPECT_EQ(RunServerCommand(folder.path().string(), "--trusted-proxy 10.0.0.0/33").status, 2);
  EXPECT_EQ(RunServerCommand(folder.path().string(), "--trusted-proxy nowhere").status, 2);
}
