// Reading pathloom-headless scripts: each line's events and times, and the lines refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/fatal_error.h"
#include "platform/session/headless_script.h"

namespace {

using Kind = ScriptEvent::EventKind;

// The text of a key that has no character: a zero byte, then the key's code, so UP is Ext(72). The
// zero byte is built by count because a string made from the literal "\0" would be empty.
std::string Ext(int code) { return std::string(1, '\0') + static_cast<char>(code); }

// One event a script should give. The line counts from 1 and includes lines that give no event;
// the End event carries the number of the script's last line.
struct Expected {
  double time;
  Kind kind;
  std::string argument;
  int line;
};

void ExpectEvents(const std::string& script, const std::vector<Expected>& expected) {
  SCOPED_TRACE("script: " + script);
  const std::vector<ScriptEvent> events = ParseHeadlessScript(script);
  // A wrong count ends only this helper, before the loop could index past the shorter list; the
  // calling test goes on with its next script.
  ASSERT_EQ(events.size(), expected.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE("event " + std::to_string(i));
    EXPECT_DOUBLE_EQ(events[i].Time, expected[i].time);
    EXPECT_EQ(events[i].Kind, expected[i].kind);
    EXPECT_EQ(events[i].Argument, expected[i].argument);
    EXPECT_EQ(events[i].Line, expected[i].line);
  }
}

// The text returned when nothing is thrown matches no expected message, so a script that is
// wrongly accepted fails its check and shows why.
std::string ErrorOf(const std::string& script) {
  try {
    ParseHeadlessScript(script);
  } catch (const FatalError& error) {
    return error.what();
  }
  return "(no error)";
}

}  // namespace

TEST(HeadlessScript, EachKeyNameGivesItsKeyText) {
  const struct {
    const char* name;
    // A std::string, not a char pointer: the texts from Ext begin with a zero byte, where a C
    // string would end.
    std::string text;
  } cases[] = {
      {"x", "x"},          {"X", "X"},          {"7", "7"},          {"#", "#"},
      {"ENTER", "\r"},     {"ESC", "\x1b"},     {"SPACE", " "},      {"BACKSPACE", "\b"},
      {"TAB", "\t"},       {"UP", Ext(72)},     {"DOWN", Ext(80)},   {"LEFT", Ext(75)},
      {"RIGHT", Ext(77)},  {"HOME", Ext(71)},   {"END", Ext(79)},    {"PGUP", Ext(73)},
      {"PGDN", Ext(81)},   {"INSERT", Ext(82)}, {"DELETE", Ext(83)}, {"F1", Ext(59)},
      {"F2", Ext(60)},     {"F5", Ext(63)},     {"F9", Ext(67)},     {"F10", Ext(68)},
      {"enter", "\r"},     {"Up", Ext(72)},     {"f10", Ext(68)},
  };
  for (const auto& c : cases) {
    // Named keys are read in either case, while a single letter keeps its own: "x" and "X" are
    // different keys. The End event follows at time 0, as a key takes no time.
    ExpectEvents(std::string("key ") + c.name,
                 {{0, Kind::Key, c.text, 1}, {0, Kind::End, "", 1}});
  }
}

TEST(HeadlessScript, WaitsMoveTheTimelineAndOtherLinesHappenAtItsTime) {
  // A wait gives no event of its own; it only moves the time of what follows: 1, then 1 + 0.25 =
  // 1.25, then 1.25 + 2.5 = 3.75 for the End, which therefore counts a closing wait.
  ExpectEvents("wait 1\nkey ENTER\nwait 0.25\nshot a.png\nstate s.txt\nwait 2.5\n",
               {{1, Kind::Key, "\r", 2},
                {1.25, Kind::Shot, "a.png", 4},
                {1.25, Kind::State, "s.txt", 5},
                {3.75, Kind::End, "", 6}});
  // Many short waits add up exactly, with no drift from binary fractions.
  std::string tenths;
  for (int i = 0; i < 1000; ++i) tenths += "wait 0.1\n";
  ExpectEvents(tenths + "key a", {{100, Kind::Key, "a", 1001}, {100, Kind::End, "", 1001}});
}

TEST(HeadlessScript, WaitAcceptsPlainDecimals) {
  const struct {
    const char* seconds;
    // The values reach both ends of the range, 0 and 100000, and the finest step, 0.000001. Blanks
    // around the number and zeros before it change nothing.
    double value;
  } cases[] = {{"0", 0}, {"5", 5}, {"0.5", 0.5}, {".5", 0.5}, {"2.", 2}, {"0.000001", 0.000001},
               {"  3  ", 3}, {"100000", 100000}, {"99999.999999", 99999.999999},
               {"007.250", 7.25}};
  for (const auto& c : cases) {
    ExpectEvents(std::string("wait ") + c.seconds, {{c.value, Kind::End, "", 1}});
  }
}

TEST(HeadlessScript, TypeGivesEveryCharacterBlanksIncluded) {
  // The blank before the line feed is typed too, unlike the blanks round a number or a file name.
  // All ten keys share time 0, so typing does not move the timeline.
  ExpectEvents("type Hi  there \n",
               {{0, Kind::Key, "H", 1},
                {0, Kind::Key, "i", 1},
                {0, Kind::Key, " ", 1},
                {0, Kind::Key, " ", 1},
                {0, Kind::Key, "t", 1},
                {0, Kind::Key, "h", 1},
                {0, Kind::Key, "e", 1},
                {0, Kind::Key, "r", 1},
                {0, Kind::Key, "e", 1},
                {0, Kind::Key, " ", 1},
                {0, Kind::End, "", 1}});
  // After the one blank that ends the command, further blanks and a '#' are part of the text.
  ExpectEvents("type  #1", {{0, Kind::Key, " ", 1},
                             {0, Kind::Key, "#", 1},
                             {0, Kind::Key, "1", 1},
                             {0, Kind::End, "", 1}});
}

TEST(HeadlessScript, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
  ExpectEvents("\xEF\xBB\xBFwait 1\r\nkey ENTER\r\n",
               {{1, Kind::Key, "\r", 2}, {1, Kind::End, "", 2}});
  // The mark has to go before the line is judged, or this comment would be taken for an unknown
  // command.
  ExpectEvents("\xEF\xBB\xBF# comment\nkey a", {{0, Kind::Key, "a", 2}, {0, Kind::End, "", 2}});
  // Only at the very start: elsewhere it is what it is, no command.
  EXPECT_NE(ErrorOf("wait 1\n\xEF\xBB\xBFkey a").find("script line 2: unknown command '\\xEF"),
            std::string::npos);
}

TEST(HeadlessScript, CommentsBlankLinesAndLineEndsAreSkipped) {
  ExpectEvents("# a comment\r\n\r\n   \n  # indented comment\n  wait 1\r\nshot  out dir/x.png \r\n",
               {{1, Kind::Shot, "out dir/x.png", 6}, {1, Kind::End, "", 6}});
  ExpectEvents("", {{0, Kind::End, "", 0}});
}

// A script saved by an old Mac editor ends its lines with a carriage return alone; it plays as
// the same script with line feeds does, and so do scripts with every kind of line end mixed.
TEST(HeadlessScript, ACarriageReturnAloneEndsALine) {
  const std::vector<Expected> expected = {
      {1, Kind::Key, "\r", 3}, {1.5, Kind::Key, "x", 5}, {1.5, Kind::End, "", 5}};
  for (const char* script : {"# old Mac\rwait 1\rkey ENTER\rwait 0.5\rkey x\r",
                             "# mixed\r\nwait 1\nkey ENTER\rwait 0.5\r\nkey x\n"}) {
    // PrintToString writes the carriage returns as escapes; printed raw, they would garble the
    // trace.
    SCOPED_TRACE(testing::PrintToString(std::string(script)));
    ExpectEvents(script, expected);
  }
}

// A recording made by a later version names that version before a line it cannot read, which
// may be one that version added; its own version, an earlier one, or a comment that only looks
// like a version line changes nothing.
TEST(HeadlessScript, ALaterVersionIsNamedBeforeALineIsRefused) {
  // The cases hold only while PATHLOOM_VERSION is later than 0.9 and earlier than both 1.10 and
  // 9.7.
  const std::string later = "recorded by pathloom 9.7; this is " PATHLOOM_VERSION "; ";
  const struct {
    std::string script;
    std::string message;
  } cases[] = {
      {"clock 100\n# pathloom 9.7\nwait 1\nzoom 2\n",
       later + "script line 4: unknown command 'zoom'"},
      {"# pathloom 9.7\r\nkey HYPER\r\n", later + "script line 2: key needs"},
      {"# pathloom 1.10\nzoom 2\n",
       "recorded by pathloom 1.10; this is " PATHLOOM_VERSION "; script line 2: unknown"},
      {"# pathloom " PATHLOOM_VERSION "\nzoom 2\n", "script line 2: unknown command 'zoom'"},
      {"# pathloom 0.9\nzoom 2\n", "script line 2: unknown command 'zoom'"},
      {"# pathloom 9.7 beta\nzoom 2\n", "script line 2: unknown command 'zoom'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // Matching from the start matters in both directions: a later version must be named first, and
    // for the other cases nothing may stand before "script line".
    EXPECT_TRUE(ErrorOf(c.script).starts_with(c.message)) << ErrorOf(c.script);
  }
  // A later version's recording that this version reads plays as any other.
  ExpectEvents("# pathloom 9.7\nwait 1\nkey a\n", {{1, Kind::Key, "a", 3}, {1, Kind::End, "", 3}});
}

TEST(HeadlessScript, UnreadableLinesAreErrorsNamingTheLine) {
  // The messages are fragments looked for anywhere in the error, so a case can check just the part
  // it is about, such as "at most six decimals".
  const struct {
    const char* script;
    // Characters are counted from 1 and byte by byte: in "caf\xc3\xa9" the fourth is the byte C3,
    // shown as an escape. Control characters in a quoted word are escaped as well, so the message
    // cannot send them to a terminal.
    const char* message;
  } cases[] = {
      {"jump 3", "script line 1: unknown command 'jump'"},
      // A long word is quoted in part.
      {"x123456789x123456789x123456789x123456789x123456789x123456789x123456789x123456789"
       "TOO LONG",
       "unknown command 'x123456789x123456789x123456789x123456789x123456789x123456789x123456789"
       "x123456789...' (wait"},
      {"key \x1b]0;title\x07", "got '\\x1B]0;title\\x07'"},
      {"wait 1\nWAIT 1", "script line 2: unknown command 'WAIT'"},
      {"wait", "script line 1: wait needs seconds"},
      {"wait -1", "script line 1: wait needs seconds"},
      {"wait 1e3", "script line 1: wait needs seconds"},
      {"wait 1.2.3", "script line 1: wait needs seconds"},
      {"wait .", "script line 1: wait needs seconds"},
      {"wait 1 # one second", "script line 1: wait needs seconds"},
      {"wait 0.0000001", "at most six decimals"},
      {"wait 100001", "script line 1: wait needs seconds"},
      {"wait 100000.000001", "script line 1: wait needs seconds"},
      {"wait 99999999999999999999", "script line 1: wait needs seconds"},
      {"wait 90000\nwait 10000\nwait 0.000001",
       "script line 3: the script runs longer than 100000 seconds"},
      {"key", "script line 1: key needs"},
      {"key ENTR", "script line 1: key needs"},
      {"key F11", "script line 1: key needs"},
      {"key ab", "script line 1: key needs"},
      {"key \x01", "script line 1: key needs"},
      {"type", "script line 1: type needs a text"},
      {"type ", "script line 1: type needs a text"},
      {"type caf\xc3\xa9", "script line 1: type: character 4 '\\xC3' is not a printable"},
      {"type a\tb", "script line 1: type: character 2"},
      {"shot", "script line 1: shot needs a file name"},
      {"state   ", "script line 1: state needs a file name"},
      {"shot a\x01.png", "script line 1: shot: the file name holds a control character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_NE(ErrorOf(c.script).find(c.message), std::string::npos) << ErrorOf(c.script);
  }
  // A zero byte is no key either.
  EXPECT_NE(ErrorOf(std::string("key a\nkey ") + '\0').find("script line 2: key needs"),
            std::string::npos);
}

TEST(HeadlessScript, AClockLineBeforeEverythingElseGivesTheStartClock) {
  // The list is not const because TakeStartClock removes the clock event from it, leaving the key
  // and the End. A comment and an empty line may stand before the clock line.
  std::vector<ScriptEvent> events =
      ParseHeadlessScript("# recorded\n\nclock 45000.123456\nwait 1\nkey x\n");
  EXPECT_EQ(TakeStartClock(events), 45000.123456);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].Kind, Kind::Key);
  EXPECT_EQ(events[0].Time, 1);
  std::vector<ScriptEvent> none = ParseHeadlessScript("wait 1\n");
  // With no clock line the result is empty and the list keeps its one event, the End.
  EXPECT_EQ(TakeStartClock(none), std::nullopt);
  EXPECT_EQ(none.size(), 1u);
  // A wait gives no event, yet a clock after it is refused, so the rule is about lines and not
  // about events. A second clock line is refused by the same rule.
  const struct {
    std::string script;
    std::string message;
  } refused[] = {
      {"wait 1\nclock 5", "script line 2: clock must come before every other line"},
      {"clock 5\nclock 6", "script line 2: clock must come before every other line"},
      {"key x\nclock 5", "script line 2: clock must come before every other line"},
      {"clock 86400", "script line 1: clock needs a time of day in seconds from 0 to 86399.999999"},
      {"clock -1", "script line 1: clock needs a time of day"},
      {"clock", "script line 1: clock needs a time of day"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.script);
    EXPECT_NE(ErrorOf(c.script).find(c.message), std::string::npos) << ErrorOf(c.script);
  }
}

TEST(HeadlessScript, EveryKeyTheGameCanGetHasAScriptNameThatReadsBackAsIt) {
  std::vector<std::string> keys = {"\r", "\x1b", "\b", "\t"};
  // The printable characters, 95 of them, from the blank to '~'.
  for (int c = 32; c <= 126; ++c) keys.push_back(std::string(1, static_cast<char>(c)));
  for (int code : {72, 80, 75, 77, 71, 79, 73, 81, 82, 83}) keys.push_back(Ext(code));
  for (int code = 59; code <= 68; ++code) keys.push_back(Ext(code));
  for (const std::string& key : keys) {
    const auto name = ScriptKeyName(key);
    // The name must exist before it is used below. The last byte is printed because it tells the
    // keys from Ext apart; their first byte is zero for all of them.
    ASSERT_TRUE(name) << static_cast<int>(key.back());
    const std::vector<ScriptEvent> events = ParseHeadlessScript("key " + *name);
    ASSERT_EQ(events.size(), 2u) << *name;
    // The name is read back through the parser itself, so a name that ScriptKeyName gives and the
    // parser does not know, or reads as another key, fails here.
    EXPECT_EQ(events[0].Argument, key) << *name;
  }
  EXPECT_EQ(ScriptKeyName(" "), "SPACE");
  // Code 84 lies just past the last code listed above, and 7F just past the last printable
  // character: a key without a script name gives an empty result, not a made-up name.
  EXPECT_EQ(ScriptKeyName(Ext(84)), std::nullopt);
  EXPECT_EQ(ScriptKeyName("\x7f"), std::nullopt);
}
