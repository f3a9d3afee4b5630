// The server's log (see request_log.h).
#include "server/request_log.h"

#include <cstdio>

#include "platform/files/terminal_text.h"

namespace {

constexpr std::size_t kMostPathBytes = 200;  // of a path written in the log; the rest is cut

// The field as written: "-" for nothing, each byte outside 32-126 escaped, at most `most` bytes.
std::string Field(std::string_view text, std::size_t most) {
  if (text.empty()) return "-";
  const bool cut = text.size() > most;
  std::string field = PrintableText(text.substr(0, most));
  // A space would split the field in two for whoever reads the log.
  for (char& c : field) {
    if (c == ' ') c = '+';
  }
  return cut ? field + "..." : field;
}

}  // namespace

std::string RequestLogLine(std::time_t when, const RequestDone& done, bool withAddress) {
  std::tm parts{};
  gmtime_r(&when, &parts);
  char time[32];
  std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%SZ", &parts);
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.1fms", done.Seconds * 1000);
  std::string line = std::string("pathloom-server: ") + time + ' ' + Field(done.Method, 16) + ' ' +
                     Field(done.Path, kMostPathBytes) + ' ' + std::to_string(done.Status) + ' ' + duration +
                     ' ' + std::to_string(done.Bytes) + 'B';
  if (withAddress) line += ' ' + Field(done.Client, 64);
  return line + '\n';
}

void WriteLogLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
}
