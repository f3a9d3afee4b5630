// Fuzzing the saved top ten's reader: any bytes give a sound table, read from the text it
// writes up to what an editor may leave (a byte-order mark, carriage returns, blanks at line
// ends, blank lines after the table, no last line feed), or a refusal that names its line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/files/editor_lines.h"
#include "platform/machine/fatal_error.h"
#include "scores/top_ten_file.h"

namespace {

constexpr std::size_t kLongestInput = 1 << 12;

// Scores whole tens that never rise, names of at most twelve printable bytes.
void CheckTable(const TopTen& table) {
  for (std::size_t i = 1; i <= 10; ++i) {
    const float score = table.TopScores[i];
    if (score < 0 || score > kMaxSavedScore || static_cast<int>(score) % 10 != 0) std::abort();
    if (i > 1 && score > table.TopScores[i - 1]) std::abort();
    if (table.TopNames[i].size() > kMaxSavedNameLength) std::abort();
    for (char c : table.TopNames[i]) {
      if (c < 32 || c > 126) std::abort();
    }
  }
}

// The text without what an editor may leave: its lines without blanks at their ends, blank
// lines at the end dropped, each line ending in a line feed.
std::string WithoutEditorSlack(std::string_view text) {
  std::string plain;
  std::size_t kept = 0;
  for (std::string_view line : SplitEditorLines(text).Lines) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    plain += std::string(line) + '\n';
    if (!line.empty()) kept = plain.size();
  }
  return plain.substr(0, kept);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLongestInput) return -1;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const TopTen table = ParseTopTenText(text);
    CheckTable(table);
    // A table is read only from the text it writes, give or take an editor's slack.
    const std::string written = TopTenText(table);
    if (WithoutEditorSlack(written) != WithoutEditorSlack(text)) std::abort();
    const TopTen again = ParseTopTenText(written);
    if (again.TopNames != table.TopNames || again.TopScores != table.TopScores) std::abort();
  } catch (const FatalError& error) {
    if (std::string_view(error.what()).substr(0, 5) != "line ") std::abort();
  }
  return 0;
}
