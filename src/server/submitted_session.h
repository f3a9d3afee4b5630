// Reading a session sent to the hall of fame: a recorded pathloom-headless script that starts
// with its clock line and names the version that recorded it, checked and written again in one
// plain form that is both what the replay plays and what tells two sends of it apart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// The most game time a session may run: two hours, a long evening's play, which the replay
// runs through in well under a second.
inline constexpr std::int64_t kMaxSessionMicros = 7200LL * 1000000;

// A session as read: its start clock, the version it names and its plain script.
struct SubmittedSession {
  std::int64_t ClockMicros = 0;
  std::string Version;
  // "clock S", then its key events as key and wait lines, and the wait to its end: comments,
  // blank lines, line ends, typed texts and its shot and state lines are gone.
  std::string Script;
  std::int64_t GameMicros = 0;  // the game time it runs
  // Each key of the plain script: its game time and where its line ends in Script.
  std::vector<std::pair<std::int64_t, std::size_t>> KeyEnds;
};

// Why a session is refused: the HTTP status (400 unreadable, 422 readable but not taken) and a
// message naming what is wrong.
struct SessionRefusal {
  int Status = 400;
  std::string Message;
};

// Reads a session recorded by `version` (as `pathloom --version` prints it after the name):
// its first line that is not blank or a comment must be `clock S`, the line right after it
// `# pathloom VERSION`.
std::variant<SubmittedSession, SessionRefusal> ReadSubmittedSession(std::string_view text,
                                                                    std::string_view version);

// The plain script up to the game time `micros`: its clock line and its key lines at or before
// that time, with the waits between them. Two sessions whose prefixes up to the end of a play's
// walk are the same played the same game up to it: that play is one entry.
std::string_view ScriptUpTo(const SubmittedSession& session, std::int64_t micros);
