// The readable font source and its translation into a vector font file (see font_source.h).
#include "font/font_source.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/machine/fatal_error.h"

namespace {

// ---- Reading the source ------------------------------------------------------------------

struct SourceLine {
  // Counted from 1 over every line, skipped ones included, so messages match what an editor shows.
  int number = 0;
  std::string text;  // without its line end and trailing blanks
};

std::vector<SourceLine> SplitLines(const std::string& source) {
  std::vector<SourceLine> lines;
  std::size_t begin = 0;
  int number = 1;
  // A newline at the very end adds no further line, and an empty source gives no lines at all.
  while (begin < source.size()) {
    std::size_t end = source.find('\n', begin);
    if (end == std::string::npos) end = source.size();
    std::string text = source.substr(begin, end - begin);
    // A line of blanks becomes empty here, which is what makes Skipped pass over it.
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) {
      text.pop_back();
    }
    lines.push_back(SourceLine{number, std::move(text)});
    begin = end + 1;
    ++number;
  }
  return lines;
}

// The ';' must be in the first column; an indented one is read as a line with an unknown word and
// fails.
bool Skipped(const SourceLine& line) { return line.text.empty() || line.text.front() == ';'; }

bool IsGridRow(std::string_view text) {
  return !text.empty() && text.find_first_not_of(".#") == std::string_view::npos;
}

std::string Describe(int code) {
  // A space and codes outside printable ASCII are named by number, since the character itself
  // would not show in a message.
  if (code > 32 && code < 127) return "'" + std::string(1, static_cast<char>(code)) + "'";
  return "code " + std::to_string(code);
}

// Reads the source in one pass. Read takes the keyword lines, and ReadGlyph moves the shared next_
// over a glyph's rows, so Read goes on behind them. The first error throws, so a FontSource is
// returned only when it is complete.
class SourceReader {
 public:
  SourceReader(const std::string& source, const std::string& sourceName)
      : lines_(SplitLines(source)), sourceName_(sourceName) {}

  FontSource Read() {
    // The line each code's glyph was given on. 0 means not yet given, which works because line
    // numbers start at 1.
    std::array<int, kLastFontCode + 1> definedOn{};
    std::vector<GlyphGrid> glyphs;
    bool sawName = false;
    bool sawNote = false;
    for (next_ = 0; next_ < lines_.size();) {
      const SourceLine& line = lines_[next_++];
      if (Skipped(line)) continue;
      // "glyph code 65" splits into "glyph" and "code 65". Trailing blanks are already gone, so
      // when a blank is found, something follows it.
      const std::size_t blank = line.text.find_first_of(" \t");
      const std::string word = line.text.substr(0, blank);
      const std::string rest = blank == std::string::npos
                                   ? std::string()
                                   : line.text.substr(line.text.find_first_not_of(" \t", blank));
      if (word == "name") {
        if (sawName) Fail(line.number, "the name is given twice");
        font_.name = rest;
        sawName = true;
      } else if (word == "note") {
        if (sawNote) Fail(line.number, "the note is given twice");
        font_.note = rest;
        sawNote = true;
      } else if (word == "line-height") {
        ReadLineHeight(line, rest, glyphs.empty());
      } else if (word == "glyph") {
        GlyphGrid glyph = ReadGlyph(line, rest);
        // ReadCode has checked the range, so the code is a valid index here.
        int& earlier = definedOn[static_cast<std::size_t>(glyph.code)];
        if (earlier != 0) {
          Fail(line.number, "the glyph " + Describe(glyph.code) + " was already given on line " +
                                std::to_string(earlier));
        }
        earlier = line.number;
        glyphs.push_back(std::move(glyph));
      } else {
        Fail(line.number, "\"" + word + "\" is not name, note, line-height or glyph");
      }
    }
    if (font_.lineHeight == 0) throw FatalError(sourceName_ + ": no line-height given");
    // Every code needs a glyph, as the generated file does not write codes and a gap would shift
    // all later glyphs.
    for (int code = kFirstFontCode; code <= kLastFontCode; ++code) {
      if (definedOn[static_cast<std::size_t>(code)] == 0) {
        throw FatalError(sourceName_ + ": no glyph for " + Describe(code));
      }
    }
    // The source may give glyphs in any order; sorted, a glyph's place in the output tells its
    // code.
    std::sort(glyphs.begin(), glyphs.end(),
              [](const GlyphGrid& a, const GlyphGrid& b) { return a.code < b.code; });
    font_.glyphs = std::move(glyphs);
    return font_;
  }

 private:
  // The noreturn mark is what lets ReadCode end in a call of Fail without a return value.
  [[noreturn]] void Fail(int line, const std::string& what) const {
    throw FatalError(sourceName_ + ": line " + std::to_string(line) + ": " + what);
  }

  void ReadLineHeight(const SourceLine& line, const std::string& rest, bool beforeGlyphs) {
    if (font_.lineHeight != 0) Fail(line.number, "the line height is given twice");
    // ReadGlyph takes the number of rows from this height, so it must stand before any glyph is
    // read.
    if (!beforeGlyphs) Fail(line.number, "the line height must come before the first glyph");
    // Two digits at most keep atoi in range. Anything else becomes 0 and falls into the error
    // below.
    const bool digits = !rest.empty() && rest.size() <= 2 &&
                        rest.find_first_not_of("0123456789") == std::string::npos;
    const int value = digits ? std::atoi(rest.c_str()) : 0;
    if (value < 1 || value > kLargestGlyphGrid) {
      Fail(line.number,
           "line-height needs a whole number from 1 to " + std::to_string(kLargestGlyphGrid));
    }
    font_.lineHeight = value;
  }

  int ReadCode(const SourceLine& line, const std::string& rest) const {
    if (rest.size() == 1) {
      // The cast keeps bytes above 127 from turning negative before the range test.
      const int code = static_cast<unsigned char>(rest.front());
      if (code < kFirstFontCode || code > kLastFontCode) {
        Fail(line.number, Describe(code) + " is outside the font's codes");
      }
      return code;
    }
    // A space needs this form, since as a character it would be cut off as a trailing blank. A
    // lone digit is a character: "glyph 5" means code 53, not 5.
    const std::string prefix = "code ";
    if (rest.compare(0, prefix.size(), prefix) == 0) {
      const std::string number = rest.substr(prefix.size());
      const bool digits = !number.empty() && number.size() <= 3 &&
                          number.find_first_not_of("0123456789") == std::string::npos;
      const int code = digits ? std::atoi(number.c_str()) : 0;
      if (code < kFirstFontCode || code > kLastFontCode) {
        Fail(line.number, "glyph code needs a number from " + std::to_string(kFirstFontCode) +
                              " to " + std::to_string(kLastFontCode));
      }
      return code;
    }
    Fail(line.number, "glyph needs one character or \"code N\"");
  }

  GlyphGrid ReadGlyph(const SourceLine& header, const std::string& rest) {
    if (font_.lineHeight == 0) Fail(header.number, "the line height must come before the glyphs");
    GlyphGrid glyph;
    glyph.code = ReadCode(header, rest);
    glyph.sourceLine = header.number;
    const std::string name = "the glyph " + Describe(glyph.code);
    // Blank and ';' lines may stand between rows. A row too many is left for Read, which refuses
    // it as an unknown word.
    while (static_cast<int>(glyph.rows.size()) < font_.lineHeight) {
      while (next_ < lines_.size() && Skipped(lines_[next_])) ++next_;
      // Skipped lines are passed, so the text has a first character to look at. This test just
      // tells a row from the next keyword; IsGridRow then checks the whole of it.
      const bool rowFollows = next_ < lines_.size() && (lines_[next_].text.front() == '.' ||
                                                        lines_[next_].text.front() == '#');
      if (!rowFollows) {
        Fail(header.number, name + " ends after " + std::to_string(glyph.rows.size()) + " of its " +
                                std::to_string(font_.lineHeight) + " rows");
      }
      const SourceLine& row = lines_[next_++];
      if (!IsGridRow(row.text)) Fail(row.number, "a glyph row holds only '.' and '#'");
      if (static_cast<int>(row.text.size()) > kLargestGlyphGrid) {
        Fail(row.number,
             "a glyph is at most " + std::to_string(kLargestGlyphGrid) + " pixels wide");
      }
      // All rows must be as wide as the first, because StrokeWriter treats the grid as a
      // rectangle.
      if (!glyph.rows.empty() && row.text.size() != glyph.rows.front().size()) {
        Fail(row.number, "this row is " + std::to_string(row.text.size()) +
                             " pixels wide, the glyph's first row " +
                             std::to_string(glyph.rows.front().size()));
      }
      glyph.rows.push_back(row.text);
    }
    // Drawing starts at this pixel. Without it the start row would be -1, and StrokeWriter would
    // index drawn_ outside its range. A glyph without any ink is refused here too.
    if (GlyphStartRow(glyph) < 0) {
      Fail(header.number, name + " has no ink in its leftmost column, where it starts");
    }
    return glyph;
  }

  std::vector<SourceLine> lines_;
  std::string sourceName_;
  // Index of the next unread line, moved on by both Read and ReadGlyph.
  std::size_t next_ = 0;
  FontSource font_;
};

// ---- Turning a grid into strokes ---------------------------------------------------------

struct Point {
  int x = 0;
  // Counts downwards from the grid's top row.
  int y = 0;
  bool operator==(const Point&) const = default;
};

int Sign(int v) { return (v > 0) - (v < 0); }

// True for the eight directions a single move letter can express, and for no movement at all.
bool Straight(int dx, int dy) { return dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy); }

// One straight move; a zero offset is "d0", which plots the cursor pixel.
std::string MoveText(int dx, int dy) {
  // Indexed by the signs of dy and dx, each shifted from -1..1 to 0..2: (3, -3) picks row 0,
  // column 2 and gives "e3".
  static constexpr std::array<std::array<char, 3>, 3> kLetters{{
      {'h', 'u', 'e'},  // dy < 0: dx < 0, 0, > 0
      {'l', 'd', 'r'},  // dy == 0
      {'g', 'd', 'f'},  // dy > 0
  }};
  // For a straight offset the longer side is the number of steps. Callers must pass straight
  // offsets: (3, 1) would come out as "f3", a move to (3, 3).
  const int distance = std::max(std::abs(dx), std::abs(dy));
  const char letter =
      kLetters[static_cast<std::size_t>(Sign(dy) + 1)][static_cast<std::size_t>(Sign(dx) + 1)];
  if (distance == 0) return "d0";
  // A count of 1 is left out, so one pixel to the right is "r".
  return distance == 1 ? std::string(1, letter) : letter + std::to_string(distance);
}

// The plus is written as well, since the sign marks an M move as relative.
std::string Signed(int v) { return (v < 0 ? "-" : "+") + std::to_string(std::abs(v)); }

// The pixels of a straight line from a to b, both ends included.
std::vector<Point> LinePixels(Point a, Point b) {
  std::vector<Point> pixels;
  // Needs a and b on a straight line; otherwise the shorter side overshoots, as both coordinates
  // advance on every step. Equal points give one pixel.
  const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
  const int sx = Sign(b.x - a.x);
  const int sy = Sign(b.y - a.y);
  for (int i = 0; i <= steps; ++i) pixels.push_back(Point{a.x + sx * i, a.y + sy * i});
  return pixels;
}

// Turns one grid into a short stroke string. CoverWithRuns picks straight runs that cover the ink,
// then Write repeatedly takes the run that costs the fewest characters from the cursor. drawn_
// records the pixels done, so runs that earlier strokes happened to cover are dropped.
class StrokeWriter {
 public:
  explicit StrokeWriter(const GlyphGrid& glyph)
      : glyph_(glyph),
        width_(glyph.Width()),
        height_(static_cast<int>(glyph.rows.size())),
        drawn_(static_cast<std::size_t>(width_ * height_), false) {}

  std::string Write() {
    Point cursor{0, GlyphStartRow(glyph_)};
    // Must come before CoverWithRuns, which starts from drawn_. The start pixel counts as drawn,
    // so a glyph of that pixel alone gets an empty string.
    MarkDrawn({cursor});
    std::vector<std::vector<Point>> runs = CoverWithRuns();
    std::string out;
    while (true) {
      // Each step marks a whole run as drawn, so at least one run goes in every round and the loop
      // ends.
      std::erase_if(runs, [this](const std::vector<Point>& run) { return AllDrawn(run); });
      if (runs.empty()) break;
      Step best = BestStep(cursor, runs);
      out += best.text;
      MarkDrawn(best.pixels);
      cursor = best.end;
    }
    return out;
  }

 private:
  struct Step {
    std::string text;
    // Stays empty for a pen-up move.
    std::vector<Point> pixels;  // what it draws
    Point end;
  };

  bool Ink(Point p) const {
    // The bounds test lets callers ask about neighbours outside the grid, as the search for run
    // starts does at the edges.
    return p.x >= 0 && p.y >= 0 && p.x < width_ && p.y < height_ && glyph_.Ink(p.x, p.y);
  }
  // Row by row; p must lie inside the grid.
  std::size_t Index(Point p) const { return static_cast<std::size_t>(p.y * width_ + p.x); }
  void MarkDrawn(const std::vector<Point>& pixels) {
    for (Point p : pixels) drawn_[Index(p)] = true;
  }
  bool AllDrawn(const std::vector<Point>& pixels) const {
    return std::all_of(pixels.begin(), pixels.end(), [this](Point p) { return drawn_[Index(p)]; });
  }
  bool AllInk(Point a, Point b) const {
    const std::vector<Point> pixels = LinePixels(a, b);
    return std::all_of(pixels.begin(), pixels.end(), [this](Point p) { return Ink(p); });
  }

  // A set of straight ink runs (horizontal, vertical, both diagonals) covering every ink pixel
  // not yet drawn: repeatedly the run with the most new pixels, the longer on a tie.
  std::vector<std::vector<Point>> CoverWithRuns() const {
    // Four directions are enough because BestStep also tries each run backwards.
    static constexpr std::array<Point, 4> kDirections{{{1, 0}, {0, 1}, {1, 1}, {-1, 1}}};
    std::vector<std::vector<Point>> candidates;
    for (Point d : kDirections) {
      for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
          Point p{x, y};
          // A pixel with ink just before it belongs to a run already found, so each run is listed
          // once per direction, at full length. A lone pixel still forms runs of one, so no ink is
          // left without a candidate.
          if (!Ink(p) || Ink(Point{x - d.x, y - d.y})) continue;  // not the start of a run
          std::vector<Point> run;
          for (; Ink(p); p = Point{p.x + d.x, p.y + d.y}) run.push_back(p);
          candidates.push_back(std::move(run));
        }
      }
    }
    // A copy, since choosing a run does not draw it yet.
    std::vector<bool> covered = drawn_;
    std::vector<std::vector<Point>> chosen;
    while (true) {
      std::size_t bestIndex = candidates.size();
      std::size_t bestNew = 0;
      for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::size_t fresh =
            static_cast<std::size_t>(std::count_if(candidates[i].begin(), candidates[i].end(),
                                                   [&](Point p) { return !covered[Index(p)]; }));
        // bestIndex is used here only when fresh equals a bestNew above 0, so it already names a
        // candidate. With 3 new pixels each, a run of 5 beats a run of 3; at equal length the
        // earlier stays.
        if (fresh > bestNew || (fresh == bestNew && fresh > 0 &&
                                candidates[i].size() > candidates[bestIndex].size())) {
          bestIndex = i;
          bestNew = fresh;
        }
      }
      if (bestNew == 0) break;
      for (Point p : candidates[bestIndex]) covered[Index(p)] = true;
      chosen.push_back(candidates[bestIndex]);
    }
    return chosen;
  }

  // A move from `from` to `to` that draws only ink: straight, or two straight legs.
  std::optional<Step> InkConnector(Point from, Point to) const {
    const int dx = to.x - from.x;
    const int dy = to.y - from.y;
    // The cursor is already there: an empty step, not a failure, so that BestStep does not lift
    // the pen.
    if (dx == 0 && dy == 0) return Step{"", {}, to};
    if (Straight(dx, dy)) {
      if (!AllInk(from, to)) return std::nullopt;
      return Step{MoveText(dx, dy), LinePixels(from, to), to};
    }
    // The shorter side becomes the diagonal leg: (5, -2) splits into (2, -2) and (3, 0), tried as
    // "e2r3" and "r3e2". The two orders turn at different corners, so one may run over ink where
    // the other does not.
    const int m = std::min(std::abs(dx), std::abs(dy));
    const Point diagonal{Sign(dx) * m, Sign(dy) * m};
    const Point remainder{dx - diagonal.x, dy - diagonal.y};
    std::optional<Step> best;
    const std::array<std::pair<Point, Point>, 2> orders{
        {{diagonal, remainder}, {remainder, diagonal}}};
    for (const auto& [first, second] : orders) {
      const Point corner{from.x + first.x, from.y + first.y};
      if (!AllInk(from, corner) || !AllInk(corner, to)) continue;
      Step step{MoveText(first.x, first.y) + MoveText(second.x, second.y), LinePixels(from, corner),
                to};
      const std::vector<Point> leg = LinePixels(corner, to);
      step.pixels.insert(step.pixels.end(), leg.begin(), leg.end());
      // Both orders are equally long, so the diagonal first stays when both are possible.
      if (!best || step.text.size() < best->text.size()) best = std::move(step);
    }
    return best;
  }

  // A pen-up move: one straight move, or two, or a relative M, whichever is shortest.
  static Step PenUpMove(Point from, Point to) {
    const int dx = to.x - from.x;
    const int dy = to.y - from.y;
    if (Straight(dx, dy)) return Step{"b" + MoveText(dx, dy), {}, to};
    const int m = std::min(std::abs(dx), std::abs(dy));
    const int ddx = Sign(dx) * m;
    const int ddy = Sign(dy) * m;
    // Each leg carries its own "b", as the prefix covers one move: (5, -2) gives "be2br3", 6
    // characters against 7 for "bm+5,-2".
    std::string twoMoves = "b" + MoveText(ddx, ddy) + "b" + MoveText(dx - ddx, dy - ddy);
    std::string relative = "bm" + Signed(dx) + "," + Signed(dy);
    return Step{twoMoves.size() <= relative.size() ? twoMoves : relative, {}, to};
  }

  // The cheapest way from the cursor through one of the remaining runs, in either direction.
  Step BestStep(Point cursor, const std::vector<std::vector<Point>>& runs) const {
    std::optional<Step> best;
    for (const std::vector<Point>& run : runs) {
      // A run of one pixel is the same in both directions and is tried once.
      for (int reversed = 0; reversed < (run.size() > 1 ? 2 : 1); ++reversed) {
        const Point first = reversed ? run.back() : run.front();
        const Point last = reversed ? run.front() : run.back();
        std::optional<Step> step = InkConnector(cursor, first);
        const bool penUp = !step;
        if (penUp) step = PenUpMove(cursor, first);
        if (first == last) {
          // A pen-up move leaves the pixel blank, so "d0" plots it. After an ink connector it is
          // already drawn.
          if (penUp) step->text += MoveText(0, 0);
          step->pixels.push_back(first);
        } else {
          step->text += MoveText(last.x - first.x, last.y - first.y);
          // The connector's pixels are kept and the run's added, so Write marks both as drawn.
          step->pixels.insert(step->pixels.end(), run.begin(), run.end());
        }
        step->end = last;
        // Cost is the text length alone, not the ink gained; on a tie the earlier run and
        // direction stay.
        if (!best || step->text.size() < best->text.size()) best = std::move(step);
      }
    }
    // Write stops before calling this with no runs, so a best step exists.
    return *best;
  }

  // Held by reference, so the grid must outlive the writer.
  const GlyphGrid& glyph_;
  // width_ and height_ must stay declared above drawn_: members are initialised in this order, and
  // its size is computed from them.
  int width_;
  int height_;
  std::vector<bool> drawn_;
};

}  // namespace

FontSource ParseFontSource(const std::string& source, const std::string& sourceName) {
  return SourceReader(source, sourceName).Read();
}

int GlyphStartRow(const GlyphGrid& glyph) {
  for (int y = 0; y < static_cast<int>(glyph.rows.size()); ++y) {
    // The width is tested first so that a glyph without columns is not asked for its column 0.
    if (glyph.Width() > 0 && glyph.Ink(0, y)) return y;
  }
  return -1;
}

// The glyph needs ink in its leftmost column, as ReadGlyph ensures for parsed ones.
std::string GlyphStrokes(const GlyphGrid& glyph) { return StrokeWriter(glyph).Write(); }

std::string GenerateFontFile(const std::string& source, const std::string& sourceName) {
  const FontSource font = ParseFontSource(source, sourceName);
  std::string out = font.name + "\n" + font.note + "\n" + std::to_string(font.lineHeight) + "\n";
  for (const GlyphGrid& glyph : font.glyphs) {
    // Width and start row are stored as letters counted from '@': a width of 5 is 'E'. The start
    // row counts from 1 here, so the top row is 'A' and the fourth 'D'.
    out += static_cast<char>('@' + glyph.Width());
    out += static_cast<char>('@' + GlyphStartRow(glyph) + 1);
    out += GlyphStrokes(glyph) + "\n";
  }
  return out + "[END]\n";
}
