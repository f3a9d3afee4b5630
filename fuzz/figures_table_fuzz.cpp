// Fuzzing the reader of the README's table of the window's figures and the chart drawn from it:
// any bytes give rows of sound figures and a chart with every text escaped, or a refusal that
// says where.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "chart/figures_chart.h"
#include "platform/machine/fatal_error.h"

namespace {

// Longer inputs find nothing new: a table is a few short lines.
constexpr std::size_t kLongestInput = 1 << 12;

// Aborts unless the figure, where there is one, is sound: finite, not negative, upwards, % or MB.
void CheckFigure(const std::optional<FigureRange>& figure) {
  if (!figure) return;
  if (!std::isfinite(figure->Low) || !std::isfinite(figure->High)) std::abort();
  if (figure->Low < 0 || figure->High < figure->Low) std::abort();
  if (figure->Unit != "%" && figure->Unit != "MB") std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLongestInput) return -1;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const FiguresTable table = ReadFiguresTable(text);
    if (table.Sizes.empty() || table.Sizes.size() > kMostFigureSizes) std::abort();
    for (const FigureRow& row : table.Rows) {
      if (row.Figures.size() != table.Sizes.size()) std::abort();
      for (const auto& figure : row.Figures) CheckFigure(figure);
      CheckFigure(row.NetslideBeside);
    }
    const std::string svg = FiguresChartSvg(table);
    // Only the chart's own elements open a tag: no phase name brings one in.
    std::size_t tags = 0;
    for (std::size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
      const std::string_view tag = std::string_view(svg).substr(at + 1, 5);
      if (tag.substr(0, 4) != "svg " && tag.substr(0, 5) != "/svg>" && tag.substr(0, 5) != "rect " &&
          tag.substr(0, 5) != "text " && tag.substr(0, 5) != "/text" && tag.substr(0, 5) != "line ") {
        std::abort();
      }
      ++tags;
    }
    if (tags == 0 || svg.substr(svg.size() - 7) != "</svg>\n") std::abort();
  } catch (const FatalError& error) {
    const std::string_view message = error.what();
    if (message.substr(0, 5) != "line " && message.substr(0, 9) != "no table ") std::abort();
  }
  return 0;
}
