// pathloom-make-figures-chart README.md OUT.svg: the window's figures beside Netslide's, from
// the README's table of them, as the chart the README shows.
#include <optional>
#include <string>
#include <vector>

#include "chart/figures_chart.h"
#include "platform/machine/fatal_error.h"
#include "shell/tool_main.h"

namespace {

void DrawChart(const std::string& readmePath, const std::string& svgPath) {
  const std::optional<std::string> readme = ReadWholeFile(readmePath);
  if (!readme) throw FatalError(readmePath + ": no such file");
  FiguresTable table;
  try {
    table = ReadFiguresTable(*readme);
  } catch (const FatalError& error) {
    throw FatalError(readmePath + ": " + error.what());
  }
  WriteWholeFile(svgPath, FiguresChartSvg(table));
}

}  // namespace

int main(int argc, char** argv) {
  return RunTool(
      argc, argv, "pathloom-make-figures-chart README.md OUT.svg",
      [](const std::vector<std::string>& arguments) { DrawChart(arguments[0], arguments[1]); });
}
