// The chart of the window's figures beside Netslide's: current with the README's table, its cells
// and window sizes read as the table writes them, Netslide's figures told from the game's, a
// broken table refused saying where and what, and its bars drawn to scale.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fatal_message.h"
#include "chart/figures_chart.h"
#include "platform/files/asset_file.h"

namespace {

// Checks the path from a Markdown table to an SVG drawing: ReadFiguresTable takes the rows under
// the heading out of a longer text, ReadFigureCell reads a single cell, and FiguresChartSvg turns
// the table into the chart's text. The input is either the repository's own README, found through
// the source folder compiled in, or a small table built by OneRow. As the drawing is plain text, a
// bar is checked by searching for its whole rect element.
const std::filesystem::path kSource = PATHLOOM_SOURCE_DIR;

// A heading of two window sizes.
const std::string kTwoSizes = "| Phase | 1280x960 | 1920x1080 |";

// A table of rows (each ended by a newline) under heading, its rows from line 5.
std::string Table(const std::string& heading, const std::string& rows) {
  return "Text before.\n\n" + heading + "\n|---|---|---|\n" + rows + "\nText after.\n";
}

// A table of one row under the heading of two sizes.
std::string OneRow(const std::string& row) { return Table(kTwoSizes, row + "\n"); }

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
    const char* text;
  } cases[] = {
      {"0.37 to 0.75 % (0.41 to 0.62 %)", 0.37, 0.75, "%", "0.37 to 0.75 %"},
      {" 80 MB ", 80, 80, "MB", "80 MB"},
      {"80 MB)", 80, 80, "MB", "80 MB"},
      {"0.00 % (idle)", 0, 0, "%", "0.00 %"},
      {"0.85 to 1.09 %, a key every 100 ms", 0.85, 1.09, "%", "0.85 to 1.09 %"},
      {"1.5 %; then more", 1.5, 1.5, "%", "1.5 %"},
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
  EXPECT_FALSE(ReadFigureCell(" - "));
}

TEST(FiguresChart, TheHeadingNamesTheSizesAndNetslidesFiguresAreToldApart) {
  const FiguresTable table = ReadFiguresTable(Table(
      "| Phase | 1280x960 | 1920x1080 | 3840x2160, 24 bits |",
      "| Play, a key every 100 ms | 0.72 % | 0.73 to 0.84 % (0.7 %) | - |\n"
      "| Netslide, a key every 100 ms | 0.84 % | 0.85 % | 0.73 to 0.85 % |\n"
      "| Peak memory (VmHWM; Netslide 80 MB) | 18.7 MB | 22.2 MB | 49.5 MB |\n"));
  EXPECT_EQ(table.Sizes, (std::vector<std::string>{"1280x960", "1920x1080", "3840x2160, 24 bits"}));
  ASSERT_EQ(table.Rows.size(), 3u);
  const FigureRow& play = table.Rows[0];
  ASSERT_EQ(play.Figures.size(), 3u);
  EXPECT_FALSE(play.IsNetslide);
  EXPECT_FALSE(play.NetslideBeside);
  EXPECT_EQ(play.Figures[1]->Text, "0.73 to 0.84 %");
  EXPECT_FALSE(play.Figures[2]);
  const FigureRow& netslide = table.Rows[1];
  EXPECT_TRUE(netslide.IsNetslide);
  EXPECT_FALSE(netslide.NetslideBeside);
  EXPECT_EQ(netslide.Figures[2]->Text, "0.73 to 0.85 %");
  const FigureRow& memory = table.Rows[2];
  EXPECT_FALSE(memory.IsNetslide);
  EXPECT_EQ(memory.Phase, "Peak memory (VmHWM; Netslide 80 MB)");
  ASSERT_TRUE(memory.NetslideBeside);
  EXPECT_DOUBLE_EQ(memory.NetslideBeside->High, 80);
  EXPECT_EQ(memory.NetslideBeside->Text, "80 MB");
  EXPECT_EQ(memory.Figures[2]->Text, "49.5 MB");
}

TEST(FiguresChart, ABrokenTableIsRefusedSayingWhereAndWhat) {
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"no table here\n", "no table whose heading begins \"| Phase |\""},
      {kTwoSizes + "\n| a | b | c |\n", "line 2: the heading's separator"},
      {Table("| Phase |", "| Walk |\n"),
       "line 3: the heading names no window size after \"Phase\""},
      {Table("| Phase | 1280x960", "| Walk | 1 % |\n"), "line 3: the heading's last cell is not"},
      {Table("| Phase | 1280x960 | |", "| Walk | 1 % | - |\n"), "line 3: a window size is unnamed"},
      {Table("| Phase | a | b | c | d | e | f | g |", "| Walk | 1 % | - | - | - | - | - | - |\n"),
       "line 3: the chart tells at most 6 window sizes apart"},
      {OneRow("| Walk | fast | - |"), "line 5: \"fast\" is not a figure"},
      {OneRow("| Walk | 1.2 to 0.5 % | - |"), "line 5: \"1.2 to 0.5 %\": the range runs downwards"},
      {OneRow("| Walk | 1 to % | - |"), "line 5: \"1 to %\": a number must follow \"to\""},
      {OneRow("| Walk | 3 GB | - |"), "line 5: \"3 GB\": the figure's unit must be % or MB"},
      {OneRow("| Walk | 3 %s | - |"), "line 5: \"3 %s\": the figure's unit must be % or MB"},
      {OneRow("| Peak (Netslide 3 GB) | 1 MB | - |"),
       "line 5: \"3 GB)\": the figure's unit must be % or MB"},
      {OneRow("| Walk | 1 % |"), "line 5: a row needs its phase and 2 figures"},
      {OneRow("| Walk | 1 % | 2 % | 3 % |"), "line 5: a row needs its phase and 2 figures"},
      {OneRow("| Walk | 1 % | 2 % "), "line 5: a row needs its phase and 2 figures"},
      {OneRow("| Walk | 1 % | 2 MB |"), "line 5: the figures of a row must share one unit"},
      {OneRow("| Peak (Netslide 80 MB) | 1 % | - |"),
       "line 5: the figures of a row must share one unit"},
      {OneRow("| Walk | - | - |"), "line 5: a row needs at least one figure"},
      {OneRow("no row"), "line 5: the table has no rows"},
  };
  for (const auto& c : cases) {
    const std::string message = FatalMessage([&] { ReadFiguresTable(c.text); });
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << c.text << "\ngave: " << message;
  }
}

TEST(FiguresChart, BarsRunToTheirFiguresOnTheScaleOfTheirPanel) {
  // The share panel's scale runs up to 5: the figure 1 is a fifth of the bars' full 330 pixels,
  // the range to 2 a lighter fifth after it, the second size's 4 four fifths in its own colour,
  // Netslide's 2 two fifths in grey written with the size it ran beside, its "-" no bar. The
  // memory panel's runs up to 100, Netslide's 80 MB from the phase's name a grey bar after the
  // game's. The phase's name is escaped.
  const std::string svg = FiguresChartSvg(ReadFiguresTable(
      Table(kTwoSizes,
            "| A & <B> | 1 to 2 % | 4 % |\n"
            "| Netslide, a key | 2 % | - |\n"
            "| Peak (Netslide 80 MB) | 10 MB | 20 MB |\n")));
  const char* const parts[] = {
      "<rect x=\"240\" y=\"80\" width=\"66\" height=\"9\" fill=\"#2f6db5\"/>",
      "<rect x=\"306\" y=\"80\" width=\"66\" height=\"9\" fill=\"#a8c4e6\"/>",
      ">1 to 2 %</text>",
      "<rect x=\"240\" y=\"91\" width=\"264\" height=\"9\" fill=\"#23865a\"/>",
      "<rect x=\"240\" y=\"111\" width=\"132\" height=\"9\" fill=\"#7a7a7a\"/>",
      ">2 % at 1280x960</text>",
      "<rect x=\"240\" y=\"182\" width=\"33\" height=\"9\" fill=\"#2f6db5\"/>",
      "<rect x=\"240\" y=\"193\" width=\"66\" height=\"9\" fill=\"#23865a\"/>",
      "<rect x=\"240\" y=\"204\" width=\"264\" height=\"9\" fill=\"#7a7a7a\"/>",
      ">80 MB</text>",
      ">A &amp; &lt;B&gt;</text>",
      ">PATHLOOM, 1920x1080</text>",
  };
  for (const char* part : parts) {
    EXPECT_NE(svg.find(part), std::string::npos) << part << "\n" << svg;
  }
  EXPECT_EQ(svg.find("y=\"122\""), std::string::npos) << "a bar for Netslide's \"-\"\n" << svg;
  EXPECT_EQ(svg.find("<B>"), std::string::npos);
}
