// The real pathloom-server on a fresh SQLite file in a folder of its own, with an HTTP client
// of it: what the hall of fame's API tests start from.
#pragma once

#include <httplib.h>

#include <string>
#include <vector>

#include "server_process.h"
#include "temp_folder.h"

// The arguments of such a server: --deal-clock CLOCK --rate-limit 0, then the further ones.
std::vector<std::string> HallArguments(double clock, const std::vector<std::string>& more);

// A server dealing at the clock, with no limit on the sessions of an address and the further
// arguments given, and a client of it (answers awaited up to 20 s).
struct SqliteHall {
  explicit SqliteHall(double clock, const std::vector<std::string>& more = {});

  TempFolder folder;
  ServerProcess server;
  httplib::Client client;
};
