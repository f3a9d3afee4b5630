// The window's figures beside Netslide's, read from the README's table of them and drawn as a
// small SVG bar chart (docs/pictures/window-figures.svg).
#pragma once

#include <cstddef>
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

// One row of the table: the phase, then a figure for each window size (none where the cell is
// "-"), and Netslide's where the row gives it.
struct FigureRow {
  std::string Phase;
  std::vector<std::optional<FigureRange>> Figures;  // one a window size, in the heading's order
  bool IsNetslide = false;  // the figures are Netslide's, run beside the game at each size
  std::optional<FigureRange> NetslideBeside;  // Netslide's one figure, named in the phase
};

// The table: the window sizes its heading names after "Phase", then its rows.
struct FiguresTable {
  std::vector<std::string> Sizes;
  std::vector<FigureRow> Rows;
};

// How the README's table of the window's figures begins: its heading's first cell.
inline constexpr std::string_view kFiguresTableStart = "| Phase |";

// The most window sizes the chart tells apart, one colour each.
inline constexpr std::size_t kMostFigureSizes = 6;

// Reads one cell: "-", or "LOW to HIGH UNIT" or "VALUE UNIT" followed by nothing or by a space,
// comma, semicolon or bracket and anything ("0.37 to 0.75 % (0.41 to 0.62 %)", "80 MB)",
// "0.00 % (idle)"). Throws FatalError saying what is wrong.
std::optional<FigureRange> ReadFigureCell(std::string_view cell);

// The table whose heading line begins with kFiguresTableStart in text. A row whose phase begins
// with "Netslide" holds Netslide's figures; a phase naming "Netslide FIGURE" gives Netslide's
// one figure beside the row's ("Peak memory (VmHWM; Netslide 80 MB)"). Throws FatalError naming
// the table's line and what is wrong when there is no such table, a heading without sizes or
// with more than kMostFigureSizes, a row without a cell for each size, a cell that is not a
// figure, or a row whose figures do not share one unit.
FiguresTable ReadFiguresTable(std::string_view text);

// The chart: a panel for each unit in the order the rows first use it, each row's figures as
// bars on the panel's scale, one colour a window size and Netslide's in grey, the range over
// the runs shown as the bar's lighter end, every figure written beside its bar as the table
// gives it (Netslide's row's with the size it ran beside).
std::string FiguresChartSvg(const FiguresTable& table);
