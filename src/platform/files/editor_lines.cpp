// Splitting the text of a file a person may have written with any editor (see editor_lines.h).
#include "platform/files/editor_lines.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

EditorLines SplitEditorLines(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  EditorLines split;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end == std::string_view::npos) {
      split.LastLineEnds = false;
      text = {};
    } else {
      text.remove_prefix(end + 1);
    }
    if (line.ends_with('\r')) line.remove_suffix(1);
    split.Lines.push_back(line);
  }
  return split;
}
