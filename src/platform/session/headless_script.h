// Reading a pathloom-headless script into the headless back end's timeline of events.
#pragma once

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/headless_backend.h"

// The longest a script may run, in seconds of game time: a little over a day, so that a run can
// cross midnight from any start and still ends within seconds (the menu alone, polling the keys
// every virtual millisecond, takes about 3 s for it in a release build).
inline constexpr double kMaxScriptSeconds = 100000.0;

// One event per key, shot and state line, at the time the waits before it add up to, and a
// final End event at the time of the last wait. Lines:
//   wait S       S seconds pass (decimals allowed, at most six of them)
//   key NAME     one printable character, or ENTER ESC SPACE BACKSPACE TAB UP DOWN LEFT RIGHT
//                HOME END PGUP PGDN INSERT DELETE F1..F10 (names in any case)
//   type TEXT    every character of the rest of the line after one blank, blanks included
//   shot FILE    the screen as a PNG
//   state FILE   the game state as lines
//   clock S      the time of day at start (a Clock event at time 0), before every other line
// A line whose first non-blank character is '#' is a comment; blank lines are skipped. A line
// that cannot be read throws FatalError "script line N: ...".
std::vector<ScriptEvent> ParseHeadlessScript(std::string_view text);

// Seconds written as a plain decimal number ("12", "0.25", ".5"; no sign, no exponent, at most
// six decimals, at most kMaxScriptSeconds) as whole microseconds; nothing for any other text.
std::optional<std::int64_t> ParseMicroseconds(std::string_view text);

// Whole microseconds as a script's decimal seconds, six decimals: "12.000250".
std::string ScriptSeconds(std::int64_t micros);

// A time of day in seconds, 0 to 86399.999999, written as ParseMicroseconds reads it; nothing
// for any other text.
std::optional<double> ParseTimeOfDay(std::string_view text);

// Takes the Clock event out of a timeline and gives its time of day; nothing when there is none.
std::optional<double> TakeStartClock(std::vector<ScriptEvent>& events);

// The script name of a key text ("ENTER", "UP", "x"; a blank is "SPACE"); nothing for a text no
// key line gives.
std::optional<std::string> ScriptKeyName(std::string_view keyText);

// A script's text: the file's bytes, or standard input for "-", up to the line feed of its last
// whole line; a last line without one is left out, with a warning naming the file and quoting
// it. Throws FatalError naming the file when it cannot be read.
std::string ReadScriptFile(const std::string& name, std::ostream& warnings = std::cerr);

// A script's text up to the line end of its last whole line: a last line without one is left
// out, with a warning naming the script (name) and quoting it.
std::string WholeScriptLines(std::string text, const std::string& name,
                             std::ostream& warnings = std::cerr);

// The events of a script file (as ReadScriptFile reads it); a line that cannot be read throws
// FatalError "NAME: script line N: ...", naming the file.
std::vector<ScriptEvent> ReadScript(const std::string& name, std::ostream& warnings = std::cerr);
