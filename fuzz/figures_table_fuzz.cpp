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
#include <vector>

#include "figures_chart.h"
#include "platform/machine/fatal_error.h"

namespace {

constexpr std::size_t kLongestInput = 1 << 12;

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
    const std::vector<FigureRow> rows = ReadFiguresTable(text);
    for (const FigureRow& row : rows) {
      CheckFigure(row.Small);
      CheckFigure(row.Large);
      CheckFigure(row.Netslide);
    }
    const std::string svg = FiguresChartSvg(rows);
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
