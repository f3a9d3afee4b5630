// Splitting the text of a file a person may have written with any editor into its lines.
#pragma once

#include <string_view>
#include <vector>

// A text's lines, without their line ends.
struct EditorLines {
  std::vector<std::string_view> Lines;  // in order, each without its line end
  // False when the text's last line has no line end: an editor left it off, or the file was
  // cut short.
  bool LastLineEnds = true;
};

// The lines of text: a UTF-8 byte-order mark before the first line is no part of it, and each
// line ends at a line feed, a carriage return and a line feed (as Windows editors write), or a
// carriage return alone (as old Mac editors write). The views point into text.
EditorLines SplitEditorLines(std::string_view text);
