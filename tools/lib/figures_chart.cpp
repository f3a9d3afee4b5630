// The README's table of the window's figures read and drawn as an SVG bar chart.
#include "figures_chart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <system_error>

#include "platform/machine/fatal_error.h"

namespace {

// The chart's geometry in SVG pixels.
constexpr int kWidth = 640;
// Labels are anchored at their end here, so a long phase name grows leftwards, away from the bars.
constexpr int kLabelRight = 200;   // phase names end here
constexpr int kBarLeft = 210;      // bars start here
// The longest bar ends at x = 540, which leaves 100 of the 640 pixels for the figure text written
// behind it.
constexpr int kBarSpan = 330;      // the length of the scale's maximum
constexpr int kBarHeight = 9;
constexpr int kBarGap = 2;
constexpr int kRowGap = 9;
constexpr int kBarsPerRow = 3;
constexpr int kHeaderHeight = 58;

// Each of the three columns: who was measured, the bar's colour and its range end's.
struct Column {
  // The name is escaped when the legend is drawn; the two colours go into attributes as they
  // stand.
  const char* Name;
  const char* Colour;
  const char* RangeColour;
};
// The order must match the figures array in FiguresChartSvg (Small, Large, Netslide), since both
// are read with the same index.
constexpr Column kColumns[kBarsPerRow] = {{"PATHLOOM, window 1280x960", "#2f6db5", "#a8c4e6"},
                                          {"PATHLOOM, window 1920x1080", "#23865a", "#a3d6bc"},
                                          {"Netslide, the same runs", "#7a7a7a", "#cdcdcd"}};

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // Dropping '\r' at the end lets a file with CRLF line ends still match the table heading.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// A plain decimal at the start of text ("0.37", "80"), taken off it; nothing when there is none.
std::optional<double> TakeNumber(std::string_view& text) {
  // There is no place for a sign, so "-1" gives nothing. The caller's text is shortened only on
  // success.
  std::size_t length = 0;
  while (length < text.size() && text[length] >= '0' && text[length] <= '9') ++length;
  if (length == 0) return std::nullopt;
  if (length < text.size() && text[length] == '.') {
    std::size_t fraction = length + 1;
    while (fraction < text.size() && text[fraction] >= '0' && text[fraction] <= '9') ++fraction;
    // Digits must follow the point: "5." is refused, not read as 5.
    if (fraction == length + 1) return std::nullopt;
    length = fraction;
  }
  double value = 0;
  // The scan above sets the end, so an exponent stays out of the number: "1e5" yields 1 and leaves
  // "e5" for the caller to refuse.
  const auto result = std::from_chars(text.data(), text.data() + length, value);
  if (result.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  text.remove_prefix(length);
  return value;
}

bool TakePrefix(std::string_view& text, std::string_view prefix) {
  // substr clamps at the end of text, so a text shorter than the prefix simply fails to match and
  // stays unchanged.
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  return true;
}

std::string Escaped(std::string_view text) {
  std::string out;
  // Each source character is replaced once on its way to out, so the & of an entity just written
  // is not escaped again.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A number for the SVG: at most two decimals, no trailing zeros.
std::string Svg(double value) {
  char text[48];
  // The two decimals guarantee a point, which stops the zero trimming: 80.00 becomes "80." and
  // then "80", and 12.50 becomes "12.5".
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  // A tiny negative value such as -0.001 prints as "-0.00" and would otherwise end as "-0".
  return out == "-0" ? "0" : out;
}

// The top of a panel's scale: the least of 1, 2 or 5 times a power of ten that the figures
// reach no further than.
double ScaleTop(double highest) {
  // A panel whose figures are all zero gets the scale 0 to 1; this keeps log10 away from zero and
  // the later division by the top valid.
  if (highest <= 0) return 1;
  // For 37 the power is 10 and the steps 10, 20 and 50 are tried, giving 50. For 0.75 the power is
  // 0.1 and the result is 1.
  const double power = std::pow(10.0, std::floor(std::log10(highest)));
  for (double step : {1.0, 2.0, 5.0, 10.0}) {
    // The small slack keeps a figure that equals a step, apart from rounding, on that step instead
    // of the next.
    if (highest <= step * power * (1 + 1e-12)) return step * power;
  }
  return 10 * power;
}

// What a panel's figures measure, named by their unit.
std::string PanelTitle(const std::string& unit) {
  // ReadFigureCell lets through no unit but "%" and "MB", so everything that is not "%" can be
  // titled as memory.
  return unit == "%" ? "Share of one core, %" : "Peak memory, MB";
}

}  // namespace

std::optional<FigureRange> ReadFigureCell(std::string_view cell) {
  std::string_view rest = Trim(cell);
  if (rest == "-") return std::nullopt;
  // rest loses each part as it is read; whole keeps the full cell for the error messages and for
  // cutting out Text.
  const std::string_view whole = rest;
  FigureRange range;
  const auto low = TakeNumber(rest);
  if (!low) throw FatalError("\"" + std::string(whole) + "\" is not a figure");
  // A single value becomes a range of no width, so the chart draws no lighter end for it.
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
  // The unit must end here: "80 MB, idle" passes, while "80 MBit" is refused.
  if (!rest.empty() && rest.front() != ' ' && rest.front() != ',' && rest.front() != '(') {
    throw FatalError("\"" + std::string(whole) + "\": the figure's unit must be % or MB");
  }
  // What has been read is whole without the remaining rest: "0.37 to 0.75 % (0.41 to 0.62 %)"
  // keeps its first 14 characters, "0.37 to 0.75 %".
  range.Text = std::string(whole.substr(0, whole.size() - rest.size()));
  return range;
}

std::vector<FigureRow> ReadFiguresTable(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start <= text.size();) {
    // The last line has no newline, so find gives npos and min turns that into the end of the
    // text; start then passes text.size() and the loop ends.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::size_t at = 0;
  while (at < lines.size() && Trim(lines[at]) != kFiguresTableHeading) ++at;
  if (at == lines.size()) {
    throw FatalError("no table under the heading \"" + std::string(kFiguresTableHeading) + "\"");
  }
  const auto lineName = [](std::size_t index) { return "line " + std::to_string(index + 1) + ": "; };
  ++at;  // the line under the heading
  if (at == lines.size() || Trim(lines[at]).substr(0, 4) != "|---") {
    throw FatalError(lineName(at) + "the heading's separator line (|---|...) is missing");
  }
  std::vector<FigureRow> rows;
  // The table ends at the first line that does not begin with a bar, a blank line included.
  for (++at; at < lines.size() && Trim(lines[at]).substr(0, 1) == "|"; ++at) {
    const std::string_view line = Trim(lines[at]);
    std::vector<std::string_view> cells;
    // Starting at 1 skips the leading bar, and each later bar closes a cell: "| Idle | 1 % | 2 % |
    // - |" gives four. Text behind the last bar is not collected, which is why line.back() is
    // tested too.
    for (std::size_t start = 1; start < line.size();) {
      const std::size_t bar = line.find('|', start);
      if (bar == std::string_view::npos) break;
      cells.push_back(Trim(line.substr(start, bar - start)));
      start = bar + 1;
    }
    if (cells.size() != 4 || line.back() != '|') {
      throw FatalError(lineName(at) + "a row needs its phase and three figures, each ended by |");
    }
    FigureRow row;
    row.Phase = std::string(cells[0]);
    // ReadFigureCell knows nothing of lines, so its message is thrown again with the line number
    // in front.
    try {
      row.Small = ReadFigureCell(cells[1]);
      row.Large = ReadFigureCell(cells[2]);
      row.Netslide = ReadFigureCell(cells[3]);
    } catch (const FatalError& error) {
      throw FatalError(lineName(at) + error.what());
    }
    // Stays empty until a cell holds a figure. Cells of "-" are passed over, so a row of nothing
    // else is refused below.
    std::string unit;
    for (const auto* figure : {&row.Small, &row.Large, &row.Netslide}) {
      if (!*figure) continue;
      if (!unit.empty() && (*figure)->Unit != unit) {
        throw FatalError(lineName(at) + "the figures of a row must share one unit");
      }
      unit = (*figure)->Unit;
    }
    if (unit.empty()) throw FatalError(lineName(at) + "a row needs at least one figure");
    rows.push_back(std::move(row));
  }
  if (rows.empty()) throw FatalError(lineName(at) + "the table has no rows");
  return rows;
}

std::string FiguresChartSvg(const std::vector<FigureRow>& rows) {
  // The panels in the order their units first appear, each with its rows.
  std::vector<std::string> units;
  // The pointers refer to the caller's rows, which stay unchanged while the chart is built.
  std::map<std::string, std::vector<const FigureRow*>> panelRows;
  std::map<std::string, double> highest;
  for (const FigureRow& row : rows) {
    for (const auto* figure : {&row.Small, &row.Large, &row.Netslide}) {
      if (!*figure) continue;
      const std::string& unit = (*figure)->Unit;
      // The map sorts by unit, so the order of first use is kept separately in units.
      if (panelRows.count(unit) == 0) units.push_back(unit);
      auto& list = panelRows[unit];
      // Up to three figures of a row share a panel. Rows are visited in turn, so comparing with
      // the last entry is enough to add each once.
      if (list.empty() || list.back() != &row) list.push_back(&row);
      highest[unit] = std::max(highest[unit], (*figure)->High);
    }
  }
  // Three bars of 9 + 2 pixels and a gap of 9 make 42 pixels a row.
  const int rowHeight = kBarsPerRow * (kBarHeight + kBarGap) + kRowGap;
  // The panels are written first because the svg element needs the total height, known once y has
  // passed the last panel.
  std::string body;
  int y = kHeaderHeight;
  for (const std::string& unit : units) {
    const double top = ScaleTop(highest[unit]);
    body += "<text x=\"10\" y=\"" + Svg(y + 12) + "\" font-weight=\"bold\">" +
            Escaped(PanelTitle(unit)) + "</text>\n";
    y += 22;
    const int panelTop = y;
    for (const FigureRow* row : panelRows[unit]) {
      body += "<text x=\"" + Svg(kLabelRight) + "\" y=\"" +
              Svg(y + (kBarsPerRow * (kBarHeight + kBarGap)) / 2 + 4) +
              "\" text-anchor=\"end\">" + Escaped(row->Phase) + "</text>\n";
      const std::optional<FigureRange>* figures[kBarsPerRow] = {&row->Small, &row->Large,
                                                                &row->Netslide};
      for (int i = 0; i < kBarsPerRow; ++i) {
        const int barY = y + i * (kBarHeight + kBarGap);
        // A missing figure leaves its place empty, so the other bars keep their position and
        // colour.
        if (!*figures[i]) continue;
        const FigureRange& figure = **figures[i];
        // With a top of 1, "0.37 to 0.75 %" gives 122.1 and 247.5: the dark bar is 122.1 long and
        // the lighter end covers the next 125.4.
        const double low = kBarSpan * figure.Low / top;
        const double high = kBarSpan * figure.High / top;
        body += "<rect x=\"" + Svg(kBarLeft) + "\" y=\"" + Svg(barY) + "\" width=\"" + Svg(low) +
                "\" height=\"" + Svg(kBarHeight) + "\" fill=\"" + kColumns[i].Colour + "\"/>\n";
        if (high > low) {
          body += "<rect x=\"" + Svg(kBarLeft + low) + "\" y=\"" + Svg(barY) + "\" width=\"" +
                  Svg(high - low) + "\" height=\"" + Svg(kBarHeight) + "\" fill=\"" +
                  kColumns[i].RangeColour + "\"/>\n";
        }
        body += "<text x=\"" + Svg(kBarLeft + high + 4) + "\" y=\"" + Svg(barY + kBarHeight - 1) +
                "\" font-size=\"9\">" + Escaped(figure.Text) + "</text>\n";
      }
      y += rowHeight;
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
  // SVG paints in document order, so the background must precede all else.
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += "<text x=\"10\" y=\"18\" font-weight=\"bold\" font-size=\"13\">The window's share of "
         "one core and its peak memory, beside Netslide</text>\n";
  svg += "<text x=\"10\" y=\"33\" font-size=\"9\">From the README's table; a bar's lighter end "
         "is the spread over the runs measured.</text>\n";
  for (int i = 0; i < kBarsPerRow; ++i) {
    const int x = 10 + 210 * i;
    svg += "<rect x=\"" + Svg(x) + "\" y=\"41\" width=\"10\" height=\"10\" fill=\"" +
           kColumns[i].Colour + "\"/>\n";
    svg += "<text x=\"" + Svg(x + 14) + "\" y=\"50\">" + Escaped(kColumns[i].Name) + "</text>\n";
  }
  return svg + body + "</svg>\n";
}
