// The server's log: one line a request on standard error,
//   pathloom-server: 2027-01-03T06:14:03Z GET /api/deal 200 0.4ms 123B
// (the time in UTC, the method, the path without its query, the status, the time from the
// request's first byte to its answer's last, the answer's body bytes sent), and the client's
// address at its end only when the operator asks for it: by default the log keeps no address.
#pragma once

#include <ctime>
#include <string>

#include "server/http_routes.h"

// The log line of a request answered at `when`, ending in a line feed.
std::string RequestLogLine(std::time_t when, const RequestDone& done, bool withAddress);

// Writes a log line on standard error in one piece, so that lines of several threads never mix.
void WriteLogLine(const std::string& line);
