// Text bound for the terminal: every byte that is not a printable character shown as \xNN.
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
