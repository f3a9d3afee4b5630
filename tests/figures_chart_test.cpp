// The chart of the window's figures beside Netslide's: current with the README's table, its cells
// read as the table writes them, a broken table refused saying where and what, and its bars
// drawn to scale.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "fatal_message.h"
#include "figures_chart.h"
#include "platform/files/asset_file.h"

namespace {

// Checks the path from a Markdown table to an SVG drawing: ReadFiguresTable takes the rows under
// the heading out of a longer text, ReadFigureCell reads a single cell, and FiguresChartSvg turns
// the table into the chart's text. The input is either the repository's own README, found through
// the source folder compiled in, or a small table built by OneRow. As the drawing is plain text, a
// bar is checked by searching for its whole rect element.
const std::filesystem::path kSource = PATHLOOM_SOURCE_DIR;

// A table of one row under the heading.
std::string OneRow(const std::string& row) {
  return "Text before.\n\n" + std::string(kFiguresTableHeading) + "\n|---|---|---|---|\n" + row +
         "\n\nText after.\n";
}

}  // namespace

TEST(FiguresChart, TheCommittedChartIsCurrentWithTheReadmesTable) {
  const std::optional<std::string> readme = ReadWholeFile((kSource / "README.md").string());
  ASSERT_TRUE(readme);
  const std::optional<std::string> chart =
      ReadWholeFile((kSource / "docs/pictures/window-figures.svg").string());
  ASSERT_TRUE(chart);
  // Whole texts are compared, so a changed figure in the table and a changed detail of the drawing
  // code both fail here until the chart is drawn again.
  EXPECT_EQ(FiguresChartSvg(ReadFiguresTable(*readme)), *chart)
      << "draw it again: build/release/pathloom-make-figures-chart README.md "
         "docs/pictures/window-figures.svg";
  EXPECT_NE(readme->find("(docs/pictures/window-figures.svg)"), std::string::npos);
}

TEST(FiguresChart, CellsReadAsTheTableWritesThem) {
  const struct {
    const char* cell;
    double low, high;
    const char* unit;
    // The expected label is the cell trimmed and cut after its first unit: "0.85 to 1.09 %, a key
    // every 100 ms" leaves "0.85 to 1.09 %".
    const char* text;
  } cases[] = {
      {"0.37 to 0.75 % (0.41 to 0.62 %)", 0.37, 0.75, "%", "0.37 to 0.75 %"},
      {" 80 MB ", 80, 80, "MB", "80 MB"},
      {"0.00 % (idle)", 0, 0, "%", "0.00 %"},
      {"0.85 to 1.09 %, a key every 100 ms", 0.85, 1.09, "%", "0.85 to 1.09 %"},
      {"18.5 to 18.7 MB", 18.5, 18.7, "MB", "18.5 to 18.7 MB"},
  };
  for (const auto& c : cases) {
    const std::optional<FigureRange> figure = ReadFigureCell(c.cell);
    ASSERT_TRUE(figure) << c.cell;
    EXPECT_DOUBLE_EQ(figure->Low, c.low) << c.cell;
    EXPECT_DOUBLE_EQ(figure->High, c.high) << c.cell;
    EXPECT_EQ(figure->Unit, c.unit) << c.cell;
    EXPECT_EQ(figure->Text, c.text) << c.cell;
  }
  // A dash means no figure and gives an empty optional, unlike "0.00 %" above, which is a figure
  // of zero.
  EXPECT_FALSE(ReadFigureCell(" - "));
}

TEST(FiguresChart, ABrokenTableIsRefusedSayingWhereAndWhat) {
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"no table here\n", "no table under the heading \"| Phase |"},
      {std::string(kFiguresTableHeading) + "\n| a | b |\n", "line 2: the heading's separator"},
      {OneRow("| Walk | fast | - | - |"), "line 5: \"fast\" is not a figure"},
      {OneRow("| Walk | 1.2 to 0.5 % | - | - |"), "line 5: \"1.2 to 0.5 %\": the range runs downwards"},
      {OneRow("| Walk | 1 to % | - | - |"), "line 5: \"1 to %\": a number must follow \"to\""},
      {OneRow("| Walk | 3 GB | - | - |"), "line 5: \"3 GB\": the figure's unit must be % or MB"},
      {OneRow("| Walk | 3 %s | - | - |"), "line 5: \"3 %s\": the figure's unit must be % or MB"},
      {OneRow("| Walk | 1 % | 2 % |"), "line 5: a row needs its phase and three figures"},
      {OneRow("| Walk | 1 % | 2 MB | - |"), "line 5: the figures of a row must share one unit"},
      {OneRow("| Walk | - | - | - |"), "line 5: a row needs at least one figure"},
      {OneRow("no row"), "line 5: the table has no rows"},
  };
  for (const auto& c : cases) {
    const std::string message = FatalMessage([&] { ReadFiguresTable(c.text); });
    // From position 0, rfind can match only at the very start, so each expected message is a
    // prefix and the wording after it stays open.
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << c.text << "\ngave: " << message;
  }
}

TEST(FiguresChart, BarsRunToTheirFiguresOnTheScaleOfTheirPanel) {
  // A scale up to 5: the figure 1 is a fifth of the bars' full 330 pixels, the range to 2 a
  // lighter fifth after it, Netslide's 4 four fifths; the phase's name is escaped.
  const std::string svg =
      FiguresChartSvg(ReadFiguresTable(OneRow("| A & <B> | 1 to 2 % | - | 4 % |")));
  EXPECT_NE(svg.find("<rect x=\"210\" y=\"80\" width=\"66\" height=\"9\" fill=\"#2f6db5\"/>"),
            std::string::npos) << svg;
  // The lighter bar starts where the first one ends: 210 + 66 = 276.
  EXPECT_NE(svg.find("<rect x=\"276\" y=\"80\" width=\"66\" height=\"9\" fill=\"#a8c4e6\"/>"),
            std::string::npos) << svg;
  EXPECT_NE(svg.find("<rect x=\"210\" y=\"102\" width=\"264\" height=\"9\" fill=\"#7a7a7a\"/>"),
            std::string::npos) << svg;
  EXPECT_NE(svg.find(">A &amp; &lt;B&gt;</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">1 to 2 %</text>"), std::string::npos) << svg;
  EXPECT_EQ(svg.find("<B>"), std::string::npos);
}
