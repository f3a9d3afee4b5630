// The README's table of the window's figures read and drawn as an SVG bar chart.
#include "chart/figures_chart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <system_error>
#include <utility>

#include "platform/files/editor_lines.h"
#include "platform/files/markup_text.h"
#include "platform/machine/fatal_error.h"

namespace {

// The chart's geometry in SVG pixels.
constexpr int kWidth = 760;
constexpr int kLabelRight = 230;   // phase names end here
constexpr int kBarLeft = 240;      // bars start here
constexpr int kBarSpan = 330;      // the length of the scale's maximum
constexpr int kBarHeight = 9;
constexpr int kBarGap = 2;
constexpr int kRowGap = 9;
constexpr int kLegendTop = 41;     // the first line of the legend
constexpr int kLegendLine = 15;    // from one line of the legend to the next
constexpr int kLegendPerLine = 3;
constexpr int kLegendSpacing = 240;

// A bar's colour and its range end's.
struct BarColours {
  const char* Colour;
  const char* RangeColour;
};
// One a window size, in the heading's order.
constexpr BarColours kSizeColours[kMostFigureSizes] = {
    {"#2f6db5", "#a8c4e6"}, {"#23865a", "#a3d6bc"}, {"#c2661b", "#ecc39d"},
    {"#7b4fa6", "#cbb6e0"}, {"#b33a3a", "#e6b0b0"}, {"#1f8796", "#a2d3da"}};
// Netslide's, whatever size it ran beside.
constexpr BarColours kNetslideColours = {"#7a7a7a", "#cdcdcd"};

// Text without the spaces and tabs around it (and a line's closing carriage return).
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// A plain decimal at the start of text ("0.37", "80"), taken off it; nothing when there is none.
std::optional<double> TakeNumber(std::string_view& text) {
  std::size_t length = 0;
  while (length < text.size() && text[length] >= '0' && text[length] <= '9') ++length;
  if (length == 0) return std::nullopt;
  if (length < text.size() && text[length] == '.') {
    std::size_t fraction = length + 1;
    while (fraction < text.size() && text[fraction] >= '0' && text[fraction] <= '9') ++fraction;
    if (fraction == length + 1) return std::nullopt;
    length = fraction;
  }
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + length, value);
  if (result.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  text.remove_prefix(length);
  return value;
}

// Whether text begins with prefix, which is then taken off it.
bool TakePrefix(std::string_view& text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  return true;
}


// A number for the SVG: at most two decimals, no trailing zeros.
std::string Svg(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out == "-0" ? "0" : out;
}

// The top of a panel's scale: the least of 1, 2 or 5 times a power of ten that the figures
// reach no further than.
double ScaleTop(double highest) {
  if (highest <= 0) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(highest)));
  for (double step : {1.0, 2.0, 5.0, 10.0}) {
    if (highest <= step * power * (1 + 1e-12)) return step * power;
  }
  return 10 * power;
}

// What a panel's figures measure, named by their unit.
std::string PanelTitle(const std::string& unit) {
  return unit == "%" ? "Share of one core, %" : "Peak memory, MB";
}

// The cells of a table line between its bars, trimmed; nothing when the last is not ended by |.
std::optional<std::vector<std::string_view>> SplitCells(std::string_view line) {
  std::vector<std::string_view> cells;
  std::size_t start = 1;
  for (std::size_t bar = line.find('|', start); bar != std::string_view::npos;
       bar = line.find('|', start)) {
    cells.push_back(Trim(line.substr(start, bar - start)));
    start = bar + 1;
  }
  if (start != line.size()) return std::nullopt;
  return cells;
}

// Netslide's one figure where the phase names it ("Peak memory (VmHWM; Netslide 80 MB)").
std::optional<FigureRange> NetslideNamedIn(std::string_view phase) {
  constexpr std::string_view kName = "Netslide ";
  for (std::size_t at = phase.find(kName); at != std::string_view::npos;
       at = phase.find(kName, at + 1)) {
    const std::string_view rest = phase.substr(at + kName.size());
    if (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') return ReadFigureCell(rest);
  }
  return std::nullopt;
}

// The unit a row's figures share; its reader has made sure they share one.
const std::string& RowUnit(const FigureRow& row) {
  for (const auto& figure : row.Figures) {
    if (figure) return figure->Unit;
  }
  return row.NetslideBeside->Unit;
}

// One bar of a row: its figure, colours and the text written beside it.
struct Bar {
  const FigureRange* Figure;  // none for a cell of "-", which leaves the bar's place empty
  BarColours Colours;
  std::string Text;
};

// A row's bars from top to bottom: one a window size, then Netslide's where the phase names it.
std::vector<Bar> RowBars(const FiguresTable& table, const FigureRow& row) {
  std::vector<Bar> bars;
  for (std::size_t size = 0; size < row.Figures.size(); ++size) {
    const auto& figure = row.Figures[size];
    if (!figure) {
      bars.push_back({nullptr, kNetslideColours, ""});
    } else if (row.IsNetslide) {
      bars.push_back({&*figure, kNetslideColours, figure->Text + " at " + table.Sizes[size]});
    } else {
      bars.push_back({&*figure, kSizeColours[size], figure->Text});
    }
  }
  if (row.NetslideBeside) {
    bars.push_back({&*row.NetslideBeside, kNetslideColours, row.NetslideBeside->Text});
  }
  return bars;
}

}  // namespace

std::optional<FigureRange> ReadFigureCell(std::string_view cell) {
  std::string_view rest = Trim(cell);
  if (rest == "-") return std::nullopt;
  const std::string_view whole = rest;
  FigureRange range;
  const auto low = TakeNumber(rest);
  if (!low) throw FatalError("\"" + std::string(whole) + "\" is not a figure");
  range.Low = range.High = *low;
  if (TakePrefix(rest, " to ")) {
    const auto high = TakeNumber(rest);
    if (!high) throw FatalError("\"" + std::string(whole) + "\": a number must follow \"to\"");
    if (*high < *low) throw FatalError("\"" + std::string(whole) + "\": the range runs downwards");
    range.High = *high;
  }
  if (TakePrefix(rest, " %")) {
    range.Unit = "%";
  } else if (TakePrefix(rest, " MB")) {
    range.Unit = "MB";
  } else {
    throw FatalError("\"" + std::string(whole) + "\": the figure's unit must be % or MB");
  }
  if (!rest.empty() && std::string_view(" ,;()").find(rest.front()) == std::string_view::npos) {
    throw FatalError("\"" + std::string(whole) + "\": the figure's unit must be % or MB");
  }
  range.Text = std::string(whole.substr(0, whole.size() - rest.size()));
  return range;
}

FiguresTable ReadFiguresTable(std::string_view text) {
  const std::vector<std::string_view> lines = SplitEditorLines(text).Lines;
  std::size_t at = 0;
  while (at < lines.size() && Trim(lines[at]).substr(0, kFiguresTableStart.size()) !=
                                  kFiguresTableStart) {
    ++at;
  }
  if (at == lines.size()) {
    throw FatalError("no table whose heading begins \"" + std::string(kFiguresTableStart) + "\"");
  }
  const auto lineName = [](std::size_t index) { return "line " + std::to_string(index + 1) + ": "; };
  FiguresTable table;
  const auto heading = SplitCells(Trim(lines[at]));
  if (!heading) throw FatalError(lineName(at) + "the heading's last cell is not ended by |");
  if (heading->size() < 2) {
    throw FatalError(lineName(at) + "the heading names no window size after \"Phase\"");
  }
  if (heading->size() - 1 > kMostFigureSizes) {
    throw FatalError(lineName(at) + "the chart tells at most " + std::to_string(kMostFigureSizes) +
                     " window sizes apart");
  }
  for (std::size_t cell = 1; cell < heading->size(); ++cell) {
    if ((*heading)[cell].empty()) throw FatalError(lineName(at) + "a window size is unnamed");
    table.Sizes.emplace_back((*heading)[cell]);
  }
  ++at;  // the line under the heading
  if (at == lines.size() || Trim(lines[at]).substr(0, 4) != "|---") {
    throw FatalError(lineName(at) + "the heading's separator line (|---|...) is missing");
  }
  for (++at; at < lines.size() && Trim(lines[at]).substr(0, 1) == "|"; ++at) {
    const auto cells = SplitCells(Trim(lines[at]));
    if (!cells || cells->size() != table.Sizes.size() + 1) {
      throw FatalError(lineName(at) + "a row needs its phase and " +
                       std::to_string(table.Sizes.size()) + " figures, each ended by |");
    }
    FigureRow row;
    row.Phase = std::string((*cells)[0]);
    row.IsNetslide = row.Phase.rfind("Netslide", 0) == 0;
    try {
      for (std::size_t cell = 1; cell < cells->size(); ++cell) {
        row.Figures.push_back(ReadFigureCell((*cells)[cell]));
      }
      row.NetslideBeside = NetslideNamedIn(row.Phase);
    } catch (const FatalError& error) {
      throw FatalError(lineName(at) + error.what());
    }
    std::string unit;
    for (const auto& figure : row.Figures) {
      if (!figure) continue;
      if (!unit.empty() && figure->Unit != unit) {
        throw FatalError(lineName(at) + "the figures of a row must share one unit");
      }
      unit = figure->Unit;
    }
    if (row.NetslideBeside && !unit.empty() && row.NetslideBeside->Unit != unit) {
      throw FatalError(lineName(at) + "the figures of a row must share one unit");
    }
    if (unit.empty() && !row.NetslideBeside) {
      throw FatalError(lineName(at) + "a row needs at least one figure");
    }
    table.Rows.push_back(std::move(row));
  }
  if (table.Rows.empty()) throw FatalError(lineName(at) + "the table has no rows");
  return table;
}

std::string FiguresChartSvg(const FiguresTable& table) {
  // The panels in the order their units first appear, each with its rows and its highest figure.
  std::vector<std::string> units;
  std::map<std::string, std::vector<const FigureRow*>> panelRows;
  std::map<std::string, double> highest;
  for (const FigureRow& row : table.Rows) {
    const std::string& unit = RowUnit(row);
    if (panelRows.count(unit) == 0) units.push_back(unit);
    panelRows[unit].push_back(&row);
    for (const Bar& bar : RowBars(table, row)) {
      if (bar.Figure) highest[unit] = std::max(highest[unit], bar.Figure->High);
    }
  }
  // The legend: a colour for each window size, then Netslide's.
  std::vector<std::pair<std::string, const char*>> legend;
  for (std::size_t size = 0; size < table.Sizes.size(); ++size) {
    legend.emplace_back("PATHLOOM, " + table.Sizes[size], kSizeColours[size].Colour);
  }
  legend.emplace_back("Netslide, run beside it", kNetslideColours.Colour);
  const int legendLines = static_cast<int>((legend.size() + kLegendPerLine - 1) / kLegendPerLine);
  std::string body;
  for (std::size_t entry = 0; entry < legend.size(); ++entry) {
    const int x = 10 + kLegendSpacing * static_cast<int>(entry % kLegendPerLine);
    const int legendY = kLegendTop + kLegendLine * static_cast<int>(entry / kLegendPerLine);
    body += "<rect x=\"" + Svg(x) + "\" y=\"" + Svg(legendY) +
            "\" width=\"10\" height=\"10\" fill=\"" + legend[entry].second + "\"/>\n";
    body += "<text x=\"" + Svg(x + 14) + "\" y=\"" + Svg(legendY + 9) + "\">" +
            MarkupEscaped(legend[entry].first) + "</text>\n";
  }
  int y = kLegendTop + kLegendLine * legendLines + 2;
  for (const std::string& unit : units) {
    const double top = ScaleTop(highest[unit]);
    body += "<text x=\"10\" y=\"" + Svg(y + 12) + "\" font-weight=\"bold\">" +
            MarkupEscaped(PanelTitle(unit)) + "</text>\n";
    y += 22;
    const int panelTop = y;
    for (const FigureRow* row : panelRows[unit]) {
      const std::vector<Bar> bars = RowBars(table, *row);
      const int barsHeight = static_cast<int>(bars.size()) * (kBarHeight + kBarGap);
      body += "<text x=\"" + Svg(kLabelRight) + "\" y=\"" + Svg(y + barsHeight / 2 + 4) +
              "\" text-anchor=\"end\">" + MarkupEscaped(row->Phase) + "</text>\n";
      for (std::size_t i = 0; i < bars.size(); ++i) {
        const int barY = y + static_cast<int>(i) * (kBarHeight + kBarGap);
        if (!bars[i].Figure) continue;
        const FigureRange& figure = *bars[i].Figure;
        const double low = kBarSpan * figure.Low / top;
        const double high = kBarSpan * figure.High / top;
        body += "<rect x=\"" + Svg(kBarLeft) + "\" y=\"" + Svg(barY) + "\" width=\"" + Svg(low) +
                "\" height=\"" + Svg(kBarHeight) + "\" fill=\"" + bars[i].Colours.Colour +
                "\"/>\n";
        if (high > low) {
          body += "<rect x=\"" + Svg(kBarLeft + low) + "\" y=\"" + Svg(barY) + "\" width=\"" +
                  Svg(high - low) + "\" height=\"" + Svg(kBarHeight) + "\" fill=\"" +
                  bars[i].Colours.RangeColour + "\"/>\n";
        }
        body += "<text x=\"" + Svg(kBarLeft + high + 4) + "\" y=\"" + Svg(barY + kBarHeight - 1) +
                "\" font-size=\"9\">" + MarkupEscaped(bars[i].Text) + "</text>\n";
      }
      y += barsHeight + kRowGap;
    }
    // The scale under the panel: five marks from 0 to its top, and a faint line at each.
    for (int mark = 0; mark <= 4; ++mark) {
      const double x = kBarLeft + kBarSpan * mark / 4.0;
      body += "<line x1=\"" + Svg(x) + "\" y1=\"" + Svg(panelTop - 2) + "\" x2=\"" + Svg(x) +
              "\" y2=\"" + Svg(y - kRowGap + 2) + "\" stroke=\"#dddddd\"/>\n";
      body += "<text x=\"" + Svg(x) + "\" y=\"" + Svg(y + 4) +
              "\" font-size=\"9\" text-anchor=\"middle\">" + Svg(top * mark / 4.0) + "</text>\n";
    }
    y += 18;
  }
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Svg(kWidth) +
                    "\" height=\"" + Svg(y) + "\" viewBox=\"0 0 " + Svg(kWidth) + " " + Svg(y) +
                    "\" font-family=\"sans-serif\" font-size=\"11\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += "<text x=\"10\" y=\"18\" font-weight=\"bold\" font-size=\"13\">The window's share of "
         "one core and its peak memory, beside Netslide</text>\n";
  svg += "<text x=\"10\" y=\"33\" font-size=\"9\">From the README's table; a bar's lighter end "
         "is the spread over the runs measured.</text>\n";
  return svg + body + "</svg>\n";
}
