// Text bound for the terminal (see terminal_text.h).
#include "platform/files/terminal_text.h"

#include <iostream>

// Escapes text byte by byte for the terminal; PrintWarning adds its line feed after the escaping,
// so it still ends the line.
std::string PrintableText(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte <= 126) {
      shown += c;
    } else {
      shown += "\\x";
      // High half first: byte 27 gives 1 and 11, shown as \x1B.
      shown += kHex[byte >> 4];
      shown += kHex[byte & 15];
    }
  }
  return shown;
}

void PrintWarning(std::string_view text) { std::cerr << PrintableText(text) << '\n' << std::flush; }
