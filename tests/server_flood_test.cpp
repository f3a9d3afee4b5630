// The hall of fame's server under a flood of connections held open from other addresses, idle
// or sending their headers a byte at a time: the deal is still answered at once and a won
// session verified, and once the flood ends the server holds no descriptor more than before.
#include <gtest/gtest.h>
#include <httplib.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "server_process.h"
#include "sqlite_hall.h"
#include "temp_folder.h"
#include "won_session.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kIdle = 1500;
constexpr int kSlow = 300;
constexpr int kPerAddress = 30;  // below the server's default limit of 32 an address

// The loopback address of the i-th flooding connection: 127.0.0.2 and up.
std::string FloodAddress(int i) {
  const int n = 2 + i / kPerAddress;
  return "127.0." + std::to_string(n / 256) + "." + std::to_string(n % 256);
}

}  // namespace

TEST(HallOfFameFlood, IdleAndSlowConnectionsHoldBackNoOneAndLeaveNothingBehind) {
  RaiseDescriptorLimit(kIdle + kSlow + 1024);
  TempFolder folder;
  const WonSession won = MakeWonSession("Ada");
  ServerProcess server(folder.path().string(), HallArguments(won.Clock, {}));
  httplib::Client client("127.0.0.1", server.Port());
  client.set_read_timeout(20);
  // The server opens what it keeps open (its database's files) at its first session and table.
  ASSERT_TRUE(client.Post("/api/sessions", LostSessionTypingAName(won.Clock, "x"), "text/plain"));
  ASSERT_TRUE(client.Get("/api/top"));
  client.stop();
  const auto settled = [&server](int count) {
    for (int i = 0; i < 100 && server.Descriptors() != count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return server.Descriptors();
  };
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const int before = server.Descriptors();
  std::vector<int> flood;
  for (int i = 0; i < kIdle + kSlow; ++i) {
    const int sock = ConnectFrom(server.Port(), FloodAddress(i));
    ASSERT_GE(sock, 0) << "connection " << i;
    flood.push_back(sock);
  }
  // The slow ones send their headers a byte every half second.
  std::atomic<bool> flooding{true};
  std::thread trickle([&] {
    const std::string head = "GET /api/deal HTTP/1.1\r\nX-Slow: ";
    for (std::size_t at = 0; flooding; ++at) {
      for (int i = kIdle; i < kIdle + kSlow; ++i) {
        const char byte = at < head.size() ? head[at] : 'a';
        send(flood[static_cast<std::size_t>(i)], &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      }
      for (int wait = 0; wait < 5 && flooding; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  double slowest = 0;
  for (int i = 0; i < 20; ++i) {
    const auto asked = Clock::now();
    const auto deal = client.Get("/api/deal");
    slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - asked).count());
    ASSERT_TRUE(deal);
    EXPECT_EQ(deal->status, 200);
  }
  // The page gives up on the deal after 3 s.
  EXPECT_LT(slowest, 3.0);
  const auto sent = client.Post("/api/sessions", won.Text, "text/plain");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->status, 200) << sent->body;
  EXPECT_EQ(nlohmann::json::parse(sent->body)["entries"].size(), 1u) << sent->body;
  flooding = false;
  trickle.join();
  for (const int sock : flood) close(sock);
  client.stop();
  EXPECT_EQ(settled(before), before);
}
