// Reading a pathloom-headless script into the headless back end's timeline of events.
#include "platform/session/headless_script.h"

#include <cstdio>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/asset_file.h"
#include "platform/files/editor_lines.h"
#include "platform/machine/fatal_error.h"
#include "platform/machine/game_keys.h"
#include "platform/files/terminal_text.h"

namespace {

// Turns script text into a list of timed events in a single pass. A file or standard input is
// first cut back to its whole lines; ScriptReader then takes the lines in order, and its commands
// either move the script's clock forward or append events stamped with the clock's present value.
// That clock is an integer count of microseconds and becomes seconds in a double only when an
// event is made. A line that cannot be read ends the pass with a FatalError, to which ReadScript
// adds the script's name.
constexpr int kMicrosPerSecond = 1000000;
// Six decimals are exactly one microsecond, so this, kMicrosPerSecond and the six-digit padding in
// ScriptSeconds must change together.
constexpr int kMaxDecimals = 6;
// The cast comes before the multiplication so that the product is a 64-bit integer: 100000 s gives
// 100000000000, too large for 32 bits.
constexpr std::int64_t kMaxScriptMicros =
    static_cast<std::int64_t>(kMaxScriptSeconds) * kMicrosPerSecond;

// The comment a recording names the version that made it with ("# pathloom 1.0").
constexpr std::string_view kVersionComment = "# pathloom ";

// The whole numbers of a dotted version ("9.7" gives 9 and 7); nothing for any other text.
std::optional<std::vector<long>> VersionNumbers(std::string_view text) {
  std::vector<long> numbers;
  // -1 means no digit has been read since the start or the last dot, which is how ".5", "1..2" and
  // "1." are turned down.
  long number = -1;
  for (const char c : text) {
    // The bound is tested before the digit is added, so a part holds at most six digits and cannot
    // overflow a long; a seventh falls through to the refusal.
    if (c >= '0' && c <= '9' && number < 100000) {
      number = (number < 0 ? 0 : number * 10) + (c - '0');
    } else if (c == '.' && number >= 0) {
      numbers.push_back(number);
      number = -1;
    } else {
      return std::nullopt;
    }
  }
  if (number < 0) return std::nullopt;
  numbers.push_back(number);
  return numbers;
}

// Whether a recording's version is one later than this program's: its lines may mean what
// this one does not know.
bool NewerThanThisVersion(std::string_view version) {
  const auto recorded = VersionNumbers(version);
  const auto ours = VersionNumbers(PATHLOOM_VERSION);
  // Vectors compare number by number, so 1.10 is later than 1.9, and 1.0.1 later than 1.0. A
  // version that cannot be read counts as not newer.
  return recorded && ours && *recorded > *ours;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Bytes from 128 up fail whether char is signed (they are negative) or unsigned (they exceed 126).
bool IsPrintable(char c) { return c >= 32 && c <= 126; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Something shown in a message: bytes outside 32-126 as \xNN, a long text cut short.
std::string Quoted(std::string_view text) {
  // The cut is made before the escaping, so the limit counts the text's own bytes and never splits
  // an \xNN.
  return "'" + PrintableText(text.substr(0, kQuotedLength)) +
         (text.size() > kQuotedLength ? "...'" : "'");
}

// Good for one script: the clock, line number and command count run on from line to line, and Read
// moves the events out at the end.
class ScriptReader {
 public:
  std::vector<ScriptEvent> Read(std::string_view text) {
    int lineNumber = 0;
    for (const std::string_view line : SplitEditorLines(text).Lines) {
      line_ = ++lineNumber;
      ReadLine(line);
    }
    // End takes the clock after the last line, so a trailing wait still lengthens the run.
    Add(ScriptEvent::EventKind::End, "");
    return std::move(events_);
  }

 private:
  // A recording a later version made is named first: what this version cannot read may be
  // what that one added.
  [[noreturn]] void Fail(const std::string& what) const {
    const std::string recorded =
        newerVersion_.empty()
            ? ""
            : "recorded by pathloom " + newerVersion_ + "; this is " PATHLOOM_VERSION "; ";
    throw FatalError(recorded + "script line " + std::to_string(line_) + ": " + what);
  }

  void Add(ScriptEvent::EventKind kind, std::string argument) {
    ScriptEvent event;
    // PacedBackend::AddEvent divides in the same way; changing only one of the two could give the
    // same microsecond two different times.
    event.Time = static_cast<double>(micros_) / kMicrosPerSecond;
    event.Kind = kind;
    event.Argument = std::move(argument);
    event.Line = line_;
    events_.push_back(std::move(event));
  }

  void ReadLine(std::string_view line) {
    const std::string_view trimmed = TrimBlanks(line);
    if (trimmed.starts_with(kVersionComment)) {
      const std::string_view version = TrimBlanks(trimmed.substr(kVersionComment.size()));
      // Set only for a later version and not cleared again, so it affects failures from this line
      // on.
      if (NewerThanThisVersion(version)) newerVersion_ = version;
    }
    // Returning here leaves commands_ alone, so comments and blank lines may stand before clock.
    // It also guarantees a non-blank character, without which the next loop would run off the
    // line.
    if (trimmed.empty() || trimmed.front() == '#') return;
    std::size_t start = 0;
    while (IsBlank(line[start])) ++start;
    std::size_t wordEnd = start;
    while (wordEnd < line.size() && !IsBlank(line[wordEnd])) ++wordEnd;
    // Cut from the untrimmed line, because the blanks at the end of a type line belong to its
    // text.
    const std::string_view command = line.substr(start, wordEnd - start);
    // The text of `type` is everything after the one blank that follows the command.
    const std::string_view rest =
        wordEnd < line.size() ? line.substr(wordEnd + 1) : std::string_view();
    if (command == "wait") {
      Wait(TrimBlanks(rest));
    } else if (command == "key") {
      Key(TrimBlanks(rest));
    } else if (command == "type") {
      Type(rest);
    } else if (command == "shot") {
      File(ScriptEvent::EventKind::Shot, "shot", TrimBlanks(rest));
    } else if (command == "state") {
      File(ScriptEvent::EventKind::State, "state", TrimBlanks(rest));
    } else if (command == "clock") {
      Clock(TrimBlanks(rest));
    } else {
      Fail("unknown command " + Quoted(command) + " (wait, key, type, shot, state or clock)");
    }
    // Counted after the command has run, so a first clock sees 0 while a second one sees 1 and
    // fails.
    ++commands_;
  }

  // The start clock belongs before everything else, so that a script says once when it began.
  void Clock(std::string_view seconds) {
    if (commands_ > 0) Fail("clock must come before every other line");
    if (!ParseTimeOfDay(seconds)) {
      Fail("clock needs a time of day in seconds from 0 to 86399.999999, got " + Quoted(seconds));
    }
    Add(ScriptEvent::EventKind::Clock, std::string(seconds));
  }

  // Seconds as whole microseconds, so that many short waits add up exactly.
  void Wait(std::string_view number) {
    const auto micros = ParseMicroseconds(number);
    if (!micros) {
      Fail("wait needs seconds as a plain decimal number (at most six decimals, at most " +
           std::to_string(kMaxScriptMicros / kMicrosPerSecond) + "), got " + Quoted(number));
    }
    // No event is added; the wait shows only in the times of later events. Both terms are at most
    // kMaxScriptMicros, so the sum cannot overflow before it is checked.
    micros_ += *micros;
    if (micros_ > kMaxScriptMicros) {
      Fail("the script runs longer than " + std::to_string(kMaxScriptMicros / kMicrosPerSecond) +
           " seconds");
    }
  }

  void Key(std::string_view name) {
    // Tested before the key names, so a single character stands for itself, with its case kept.
    if (name.size() == 1 && IsPrintable(name.front())) {
      Add(ScriptEvent::EventKind::Key, std::string(name));
      return;
    }
    if (auto text = GameKeyText(name)) {
      Add(ScriptEvent::EventKind::Key, std::move(*text));
      return;
    }
    Fail("key needs one printable character or a key name (ENTER, ESC, SPACE, BACKSPACE, TAB, "
         "UP, DOWN, LEFT, RIGHT, HOME, END, PGUP, PGDN, INSERT, DELETE, F1 to F10), got " +
         Quoted(name));
  }

  void Type(std::string_view text) {
    if (text.empty()) Fail("type needs a text");
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (!IsPrintable(text[i])) {
        Fail("type: character " + std::to_string(i + 1) + " " + Quoted(text.substr(i, 1)) +
             " is not a printable character (use key for ENTER, TAB and the like)");
      }
    }
    // The characters all get the same time, since only wait moves the clock; their order in the
    // list keeps the typing order.
    for (char c : text) Add(ScriptEvent::EventKind::Key, std::string(1, c));
  }

  void File(ScriptEvent::EventKind kind, const std::string& command, std::string_view name) {
    if (name.empty()) Fail(command + " needs a file name");
    for (char c : name) {
      // As a signed char, the bytes of a non-ASCII name would be negative and be refused as
      // control characters.
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 32 || byte == 127) Fail(command + ": the file name holds a control character");
    }
    Add(kind, std::string(name));
  }

  std::vector<ScriptEvent> events_;
  std::int64_t micros_ = 0;
  int line_ = 0;
  int commands_ = 0;
  std::string newerVersion_;  // the version a later program that recorded the script names
};

}  // namespace

// Works on digits alone, without a double, so no rounding creeps in. "12." and ".5" are both
// accepted, a lone "." is not.
std::optional<std::int64_t> ParseMicroseconds(std::string_view text) {
  std::int64_t whole = 0;
  std::int64_t fraction = 0;
  int decimals = 0;
  bool digits = false;
  bool point = false;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      if (point) {
        if (++decimals > kMaxDecimals) return std::nullopt;
        fraction = fraction * 10 + (c - '0');
      } else {
        whole = whole * 10 + (c - '0');
        // Checked at each digit, so a long run of digits stops here before it can overflow.
        if (whole > kMaxScriptMicros / kMicrosPerSecond) return std::nullopt;
      }
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  // Scales the fraction to microseconds: ".5" has fraction 5 and one decimal, and five more steps
  // make it 500000.
  for (int i = decimals; i < kMaxDecimals; ++i) fraction *= 10;
  const std::int64_t micros = whole * kMicrosPerSecond + fraction;
  // The check on whole seconds lets "100000.000001" through; this one refuses it.
  if (micros > kMaxScriptMicros) return std::nullopt;
  return micros;
}

std::string ScriptSeconds(std::int64_t micros) {
  char text[32];
  // The padding keeps the zeros after the point: 1000250 gives "1.000250". The count must not be
  // negative, or the remainder would bring a second sign into the text.
  std::snprintf(text, sizeof text, "%lld.%06lld", static_cast<long long>(micros / kMicrosPerSecond),
                static_cast<long long>(micros % kMicrosPerSecond));
  return text;
}

std::vector<ScriptEvent> ParseHeadlessScript(std::string_view text) {
  return ScriptReader().Read(text);
}

std::optional<double> ParseTimeOfDay(std::string_view text) {
  constexpr double kSecondsPerDay = 86400.0;
  const auto micros = ParseMicroseconds(text);
  if (!micros) return std::nullopt;
  const double seconds = static_cast<double>(*micros) / kMicrosPerSecond;
  // ParseMicroseconds accepts up to 100000 s, so the end of the day needs its own limit; 86400
  // itself is out.
  if (seconds >= kSecondsPerDay) return std::nullopt;
  return seconds;
}

std::optional<double> TakeStartClock(std::vector<ScriptEvent>& events) {
  // Looking at the front is enough, because the reader refuses a clock after any other command.
  if (events.empty() || events.front().Kind != ScriptEvent::EventKind::Clock) return std::nullopt;
  const auto seconds = ParseTimeOfDay(events.front().Argument);
  events.erase(events.begin());
  return seconds;
}

std::optional<std::string> ScriptKeyName(std::string_view keyText) {
  // Names go first because a blank is printable too: written as itself after "key", it would be
  // trimmed away on reading.
  if (const auto name = GameKeyName(keyText)) return std::string(*name);
  if (keyText.size() == 1 && IsPrintable(keyText.front())) return std::string(keyText);
  return std::nullopt;
}

std::string ReadScriptFile(const std::string& name, std::ostream& warnings) {
  std::string text;
  if (name == "-") {
    text = ReadStream(std::cin, "standard input");
  } else {
    auto bytes = ReadWholeFile(name);
    if (!bytes) throw FatalError(name + ": file not found");
    text = std::move(*bytes);
  }
  return WholeScriptLines(std::move(text), name == "-" ? "standard input" : name, warnings);
}

std::string WholeScriptLines(std::string text, const std::string& name, std::ostream& warnings) {
  // A last line without its line end may be torn (a recording cut short, "key ESC" cut to
  // "key E"): it is left out, and the script plays up to its last whole line. A carriage
  // return alone ends a line as a line feed does.
  const std::size_t lastFeed = text.find_last_of("\r\n");
  // "wait 1\nkey E" has its last line end at 6, so 7 bytes stay and "key E" is dropped. Without
  // any line end nothing stays; an empty text gives no warning.
  const std::size_t whole = lastFeed == std::string::npos ? 0 : lastFeed + 1;
  if (whole < text.size()) {
    warnings << PrintableText(name) << ": the last line, "
             << Quoted(std::string_view(text).substr(whole))
             << ", has no line feed and may be torn; it is left out\n";
    // Must follow the warning, which quotes the tail through a view into this text.
    text.resize(whole);
  }
  return text;
}

std::vector<ScriptEvent> ReadScript(const std::string& name, std::ostream& warnings) {
  // Read outside the try, since its own errors already name the file and would otherwise name it
  // twice.
  const std::string text = ReadScriptFile(name, warnings);
  try {
    return ParseHeadlessScript(text);
  } catch (const FatalError& error) {
    throw FatalError((name == "-" ? std::string("standard input") : name) + ": " + error.what());
  }
}
