// The window's figures beside Netslide's, read from the README's table of them and drawn as a
// small SVG bar chart (docs/pictures/window-figures.svg).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A figure as the table gives it: one value, or the range over the runs measured.
struct FigureRange {
  double Low = 0;
  double High = 0;
  std::string Unit;  // "%" or "MB"
  std::string Text;  // as the table writes it: "0.37 to 0.75 %"
};

// One row of the table: the phase, then the game at 1280x960 and at 1920x1080, and Netslide;
// a cell of "-" measures nothing.
struct FigureRow {
  std::string Phase;
  std::optional<FigureRange> Small, Large, Netslide;
};

// The heading line of the README's table the chart is drawn from.
inline constexpr std::string_view kFiguresTableHeading =
    "| Phase | 1280x960 | 1920x1080 | Netslide, same runs |";

// Reads one cell: "-", or "LOW to HIGH UNIT" or "VALUE UNIT" followed by anything else
// ("0.37 to 0.75 % (0.41 to 0.62 %)", "80 MB", "0.00 % (idle)"). Throws FatalError saying
// what is wrong.
std::optional<FigureRange> ReadFigureCell(std::string_view cell);

// The rows of the table under kFiguresTableHeading in text, each with its cells sharing one
// unit. Throws FatalError naming the table's line and what is wrong when there is no such
// table, a row without its four cells, or a cell that is not a figure.
std::vector<FigureRow> ReadFiguresTable(std::string_view text);

// The chart: a panel for each unit in the order the rows first use it, each row's figures as
// bars on the panel's scale, the range over the runs shown as the bar's lighter end, every
// figure written beside its bar as the table gives it.
std::string FiguresChartSvg(const std::vector<FigureRow>& rows);
