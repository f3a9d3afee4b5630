// The one rule both the top ten's reader and the script reader split an edited text by.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/files/editor_lines.h"

TEST(EditorLines, AByteOrderMarkGoesEveryKindOfLineEndEndsALineAndAMissingLastOneIsTold) {
  const struct {
    std::string text;
    std::vector<std::string_view> lines;
    bool lastLineEnds;
  } cases[] = {
      {"", {}, true},
      {"a\nb\n", {"a", "b"}, true},
      {"a\r\nb\r\n", {"a", "b"}, true},
      {"\xEF\xBB\xBF" "a\r\n", {"a"}, true},
      {"\xEF\xBB\xBF", {}, true},
      {"a\nb", {"a", "b"}, false},
      {"a\r\nb\r", {"a", "b"}, true},
      {"a\n\n \n", {"a", "", " "}, true},
      // A carriage return alone ends a line too (old Mac editors), and a mark goes only
      // before the first line.
      {"a\r\r\n", {"a", ""}, true},
      {"a\rb\r", {"a", "b"}, true},
      {"a\rb", {"a", "b"}, false},
      {"\r\r", {"", ""}, true},
      {"\n\r", {"", ""}, true},
      {"\r\n", {""}, true},
      {"a\n\xEF\xBB\xBF" "b\n", {"a", "\xEF\xBB\xBF" "b"}, true},
      {"\xEF\xBB\xBF\xEF\xBB\xBF" "a\n", {"\xEF\xBB\xBF" "a"}, true},
      {"a\rb\n", {"a", "b"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    const EditorLines split = SplitEditorLines(c.text);
    EXPECT_EQ(split.Lines, c.lines);
    EXPECT_EQ(split.LastLineEnds, c.lastLineEnds);
  }
}
