// The server's counts for its operator (see server_metrics.h).
#include "server/server_metrics.h"

#include <cstdio>
#include <cstdlib>

namespace {

// A label's value as the text format writes it: backslash, double quote and line feed escaped.
std::string LabelValue(std::string_view value) {
  std::string escaped;
  for (const char c : value) {
    // The quote or backslash itself is added below, after its escape; a line feed instead becomes
    // the two characters \n and is skipped.
    if (c == '\\' || c == '"') escaped += '\\';
    if (c == '\n') {
      escaped += "\\n";
      continue;
    }
    escaped += c;
  }
  return escaped;
}

// A number as the text format writes it: the fewest digits that read back the same.
std::string Number(double value) {
  char text[32];
  // 0.1 reads back from 15 digits and stays 0.1, while the sum 0.1 + 0.2 needs all 17 and becomes
  // 0.30000000000000004. Seventeen digits are enough for any double, so the last form needs no
  // test.
  for (int digits = 15; digits < 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) return text;
  }
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The head of one metric: its help and its type.
std::string Head(const char* name, const char* type, const char* help) {
  return std::string("# HELP ") + name + ' ' + help + "\n# TYPE " + name + ' ' + type + '\n';
}

// A metric of one value with no labels.
std::string Single(const char* name, const char* type, const char* help, double value) {
  // The head keeps the bare name and only a counter's sample line gets the suffix, so callers pass
  // names without _total.
  const std::string sample = std::string(type) == "counter" ? std::string(name) + "_total" : name;
  return Head(name, type, help) + sample + ' ' + Number(value) + '\n';
}

}  // namespace

void ServerMetrics::CountRequest(std::string_view route, int status) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The first request of a route and status creates their count at zero before adding one; an
  // empty route is counted as "none".
  ++requests_[{std::string(route.empty() ? "none" : route), status}];
}

void ServerMetrics::CountReplay(double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++replays_;
  replaySeconds_ += seconds;
  // A replay goes only into the first bucket whose bound it does not exceed, and Text adds the
  // buckets up. One longer than the last bound goes into none, but replays_ still counts it.
  for (std::size_t i = 0; i < kReplayBounds.size(); ++i) {
    if (seconds <= kReplayBounds[i]) {
      ++replayBuckets_[i];
      break;
    }
  }
}

void ServerMetrics::CountVerified() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++verified_;
}

void ServerMetrics::CountStored(std::size_t entries) {
  std::lock_guard<std::mutex> lock(mutex_);
  stored_ += entries;
}

void ServerMetrics::CountDatabaseError() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++databaseErrors_;
}

std::string ServerMetrics::Text(int replaysWaiting) const {
  // Held for the whole text, so that the buckets, sum and count describe the same replays. The
  // number waiting is not kept here and comes from the caller.
  std::lock_guard<std::mutex> lock(mutex_);
  std::string text = Head("pathloom_http_requests", "counter", "Requests answered, by route and status.");
  for (const auto& [key, count] : requests_) {
    text += "pathloom_http_requests_total{route=\"" + LabelValue(key.first) + "\",status=\"" +
            std::to_string(key.second) + "\"} " + std::to_string(count) + '\n';
  }
  text += Head("pathloom_replay_seconds", "histogram", "Wall time of each session's replay.");
  // Each printed bucket includes the smaller ones: stored counts of 3, 2 and 0 are written as 3, 5
  // and 5.
  std::uint64_t below = 0;
  for (std::size_t i = 0; i < kReplayBounds.size(); ++i) {
    below += replayBuckets_[i];
    text += "pathloom_replay_seconds_bucket{le=\"" + Number(kReplayBounds[i]) + "\"} " + std::to_string(below) + '\n';
  }
  // Taken from replays_ rather than from the running sum, which lacks the replays above the last
  // bound; it therefore equals the count line below.
  text += "pathloom_replay_seconds_bucket{le=\"+Inf\"} " + std::to_string(replays_) + '\n';
  text += "pathloom_replay_seconds_sum " + Number(replaySeconds_) + '\n';
  text += "pathloom_replay_seconds_count " + std::to_string(replays_) + '\n';
  text += Single("pathloom_replays_waiting", "gauge", "Sessions waiting for a replay's turn now.", replaysWaiting);
  text += Single("pathloom_sessions_verified", "counter", "Sessions whose replay was judged.",
                 static_cast<double>(verified_));
  text += Single("pathloom_entries_stored", "counter", "Entries given for the sessions stored.",
                 static_cast<double>(stored_));
  text += Single("pathloom_database_errors", "counter", "Times the database could not be reached or refused the work.",
                 static_cast<double>(databaseErrors_));
  return text;
}
