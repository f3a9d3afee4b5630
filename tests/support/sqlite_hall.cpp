// The real pathloom-server on a fresh SQLite file in a folder of its own, with an HTTP client
// of it: what the hall of fame's API tests start from.
#include "sqlite_hall.h"

std::vector<std::string> HallArguments(double clock, const std::vector<std::string>& more) {
  std::vector<std::string> arguments = {"--deal-clock", std::to_string(clock), "--rate-limit", "0"};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

SqliteHall::SqliteHall(double clock, const std::vector<std::string>& more)
    : server(folder.path().string(), HallArguments(clock, more)), client("127.0.0.1", server.Port()) {
  client.set_read_timeout(20);
}
