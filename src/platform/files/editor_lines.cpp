// Splitting the text of a file a person may have written with any editor (see editor_lines.h).
#include "platform/files/editor_lines.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

EditorLines SplitEditorLines(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  EditorLines split;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    split.Lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) {
      split.LastLineEnds = false;
      text = {};
    } else {
      // A carriage return and a line feed are one line end; either alone is one too.
      const bool pair = text.substr(end).starts_with("\r\n");
      text.remove_prefix(end + (pair ? 2 : 1));
    }
  }
  return split;
}
