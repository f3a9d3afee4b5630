// Text bound for HTML or SVG (see markup_text.h).
#include "platform/files/markup_text.h"

// Builds the escaped copy in one pass over the original bytes, so the ampersand of a reference it
// adds is never escaped again.
std::string MarkupEscaped(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}
