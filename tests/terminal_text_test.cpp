// Text bound for the terminal: every byte that is not a printable character shown as \xNN, and
// a message of several lines folded onto one.
#include <gtest/gtest.h>

#include <string>

#include "platform/files/terminal_text.h"

TEST(TerminalText, BytesOutsidePrintableAsciiAreShownAsHex) {
  const struct { std::string text; std::string shown; } cases[] = {
      {"pic/circuit.TXT: file not found", "pic/circuit.TXT: file not found"},
      {" ~", " ~"},
      {"\x1b]0;owned\x07", "\\x1B]0;owned\\x07"},  // a terminal's retitling sequence
      {std::string("a\0b", 3), "a\\x00b"},
      {"\t\r\n\x1f\x7f", "\\x09\\x0D\\x0A\\x1F\\x7F"},
      {"caf\xc3\xa9 \xff", "caf\\xC3\\xA9 \\xFF"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PrintableText(c.text), c.shown) << c.shown;
}

TEST(TerminalText, ALibrarysMessageOfSeveralLinesIsFoldedOntoOne) {
  const struct { std::string text; std::string line; } cases[] = {
      {"connection failed: No such file or directory\n\tIs the server running?\n",
       "connection failed: No such file or directory Is the server running?"},
      {"a \r\n  b", "a b"},
      {"two  blanks\tand a tab stay", "two  blanks\tand a tab stay"},
      {"\nleading break", "leading break"},
      {"trailing blanks  ", "trailing blanks  "},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(OneLine(c.text), c.line) << c.line;
}
