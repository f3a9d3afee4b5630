// Text bound for the terminal (see terminal_text.h).
#include "platform/files/terminal_text.h"

#include <iostream>

// Escapes text for the terminal and folds messages onto one line; PrintWarning only escapes, so a
// line break still in its text shows as \x0A.
std::string PrintableText(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    // Unsigned, so byte 0xE9 gives the digits 14 and 9, not a negative index.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte <= 126) {
      shown += c;
    } else {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 15];
    }
  }
  return shown;
}

std::string OneLine(std::string_view text) {
  std::string line;
  std::string blanks;  // the blanks since the last other character
  bool broken = false;  // they hold a line break
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      blanks += c;
      broken = broken || c == '\n' || c == '\r';
      continue;
    }
    // Held blanks are settled here: "a \n b" gives "a b", while "a  b" keeps both blanks.
    line += broken ? std::string(line.empty() ? "" : " ") : blanks;
    blanks.clear();
    broken = false;
    line += c;
  }
  return broken ? line : line + blanks;
}

void PrintWarning(std::string_view text) { std::cerr << PrintableText(text) << '\n' << std::flush; }
