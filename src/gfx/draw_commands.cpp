// The interpreter of drawing-command strings: moves, lines, colours, fills, rotation and scale.
#include "gfx/draw_commands.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstdio>
#include <numbers>
#include <string>

#include "platform/machine/fatal_error.h"
#include "platform/machine/rounding.h"
#include "platform/files/terminal_text.h"

namespace {

// A 320x200 pixel is taller than wide. A rotation keeps a move's length on the monitor by
// scaling only what it turns across the axes: the part of a vertical move that becomes
// horizontal is stretched by the inverse of this factor, the part of a horizontal move that
// becomes vertical shrunk by it.
constexpr double kPixelAspect = 213.0 / 256.0;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The text of a string as it can be shown in a message: quotes and backslashes escaped, bytes
// outside 32-126 as \xNN, long strings cut short.
std::string Quoted(std::string_view text) {
  std::string escaped;
  for (char c : text.substr(0, kQuotedLength)) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return "\"" + PrintableText(escaped) + (text.size() > kQuotedLength ? "...\"" : "\"");
}

// How a character that stands where a command belongs is named in a message.
std::string Named(char c) {
  if (IsLetter(c)) return std::string(1, Upper(c));
  const auto code = static_cast<unsigned char>(c);
  if (code < 32 || code >= 127) {
    char text[24];
    std::snprintf(text, sizeof text, "character code %u", code);
    return text;
  }
  return Quoted(std::string_view(&c, 1));
}

// Whole pixels and 1/256 fraction of one coordinate of the cursor after adding a real offset:
// the offset is counted in 1/256 pixels, rounded half to even, and its fraction carries into the
// cursor's fraction.
void AddRealOffset(double offset, long long& whole, int& fraction) {
  // Rounding around the nearest whole pixel first keeps every value inside the int range of
  // RoundHalfEven however far the move goes; 256 * pixel is even, so ties still go to even.
  const int pixels = RoundHalfEven(offset);
  const long long units = 256LL * pixels + RoundHalfEven((offset - pixels) * 256.0) + fraction;
  whole += units >> 8;  // arithmetic shift: the next whole number at or below
  fraction = static_cast<int>(units & 255);
}

long long ClampToCursorRange(long long v) {
  return std::clamp<long long>(v, -kCursorLimit, kCursorLimit);
}

class Interpreter {
 public:
  Interpreter(ScreenServices& screen, std::string_view text) : screen_(screen), text_(text) {}

  void Run() {
    Charge(1);
    for (;;) {
      SkipBlanks();
      if (AtEnd()) return;
      commandStart_ = pos_;
      Charge(1);
      const char command = Upper(text_[pos_++]);
      switch (command) {
        case 'U': MoveBy(0, -OptionalNumber()); break;
        case 'D': MoveBy(0, OptionalNumber()); break;
        case 'L': MoveBy(-OptionalNumber(), 0); break;
        case 'R': MoveBy(OptionalNumber(), 0); break;
        case 'E': { const long long n = OptionalNumber(); MoveBy(n, -n); break; }
        case 'F': { const long long n = OptionalNumber(); MoveBy(n, n); break; }
        case 'G': { const long long n = OptionalNumber(); MoveBy(-n, n); break; }
        case 'H': { const long long n = OptionalNumber(); MoveBy(-n, -n); break; }
        case 'M': Move(); break;
        case 'B': blind_ = true; break;
        case 'N': returning_ = true; break;
        case 'C': SetColour(); break;
        case 'P': Paint(); break;
        case 'A': SetQuarterTurns(); break;
        case 'T': SetTurnAngle(); break;
        case 'S': SetScale(); break;
        case ',': Fail("a comma belongs only inside M and P"); break;
        default: Fail(Named(text_[commandStart_]) + " is not a command");
      }
    }
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    std::string message = "drawing commands " + Quoted(text_);
    if (text_.size() > kQuotedLength) {
      message += " (" + std::to_string(text_.size()) + " characters): at character " +
                 std::to_string(commandStart_ + 1);
    }
    throw FatalError(message + ": " + what);
  }

  // Takes work units from the budget, when there is one.
  void Charge(long long units) {
    if (screen_.DrawingBudget < 0) return;
    if (units > screen_.DrawingBudget) {
      screen_.DrawingBudget = 0;
      Fail("more drawing work than the picture may cost");
    }
    screen_.DrawingBudget -= units;
  }

  bool AtEnd() const { return pos_ >= text_.size(); }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(text_[pos_])) ++pos_;
  }
  // After blanks: the end of the string or a letter means no number follows.
  bool NumberFollows() {
    SkipBlanks();
    return !AtEnd() && !IsLetter(text_[pos_]);
  }

  // Signs, each "-" negating, then up to four digits, or five when the fifth ends the string;
  // blanks may stand anywhere inside. No digits at all read as 0. A ";" just after is dropped.
  long long Number() {
    bool negative = false;
    bool sawSign = false;
    SkipBlanks();
    while (!AtEnd() && (text_[pos_] == '+' || text_[pos_] == '-')) {
      if (text_[pos_] == '-') negative = !negative;
      sawSign = true;
      ++pos_;
      SkipBlanks();
    }
    if (sawSign && AtEnd()) Fail("a sign ends the string");
    long long value = 0;
    int digits = 0;
    while (!AtEnd() && IsDigit(text_[pos_])) {
      if (digits == 4 && pos_ + 1 != text_.size()) {
        Fail("a number has more than four digits without ending the string");
      }
      value = value * 10 + (text_[pos_] - '0');
      ++digits;
      ++pos_;
      SkipBlanks();
    }
    if (!AtEnd() && text_[pos_] == ';') ++pos_;
    return negative ? -value : value;
  }

  long long OptionalNumber() { return NumberFollows() ? Number() : 1; }

  long long RequiredNumber(const char* command) {
    if (!NumberFollows()) Fail(std::string(command) + " needs a number");
    return Number();
  }

  long long NumberIn(const char* command, long long low, long long high) {
    const long long n = RequiredNumber(command);
    if (n < low || n > high) {
      Fail(std::string(command) + " takes " + std::to_string(low) + " to " +
           std::to_string(high) + ", not " + std::to_string(n));
    }
    return n;
  }

  void ExpectComma(const char* what) {
    SkipBlanks();
    if (AtEnd() || text_[pos_] != ',') Fail(what);
    ++pos_;
  }

  void Move() {
    SkipBlanks();
    const bool relative = !AtEnd() && (text_[pos_] == '+' || text_[pos_] == '-');
    const long long x = Number();
    ExpectComma("M needs a comma between x and y");
    const long long y = Number();
    if (relative) {
      MoveBy(x, y);
    } else {
      Finish(x, y, 128, 128);
    }
  }

  void Paint() {
    constexpr const char* kBoth = "P needs both numbers, paint,border";
    if (!NumberFollows()) Fail(kBoth);
    const long long paint = Number();
    ExpectComma(kBoth);
    if (!NumberFollows()) Fail(kBoth);
    const long long border = Number();
    Charge(static_cast<long long>(screen_.ClipRight - screen_.ClipLeft + 1) *
           (screen_.ClipBottom - screen_.ClipTop + 1));
    // The fill starts at the cursor and must leave it, fractions included, where it was.
    const GraphicsCursor kept = screen_.Cursor;
    FloodFill(screen_, kept.X, kept.Y, static_cast<double>(paint), static_cast<double>(border));
    screen_.Cursor = kept;
  }

  void SetColour() {
    const long long n = RequiredNumber("C");
    screen_.Colour = static_cast<int>((n % 256 + 256) % 256);
  }

  void SetQuarterTurns() {
    const long long n = NumberIn("A", 0, 3);
    screen_.Rotation = n == 0 ? -1 : static_cast<int>(n * 90);
  }

  void SetTurnAngle() {
    SkipBlanks();
    if (AtEnd() || Upper(text_[pos_]) != 'A') Fail("T is not a command (TA is)");
    ++pos_;
    const long long n = NumberIn("TA", -360, 360);
    screen_.Rotation = static_cast<int>(n < 0 ? n + 360 : n);
  }

  void SetScale() { screen_.Scale = static_cast<int>(NumberIn("S", 1, 255)); }

  // A relative move: scaled, then rotated, from the cursor.
  void MoveBy(long long dx, long long dy) {
    if (screen_.Scale > 0) {
      dx = dx * screen_.Scale / 4;  // integer division truncates toward zero
      dy = dy * screen_.Scale / 4;
    }
    const GraphicsCursor& from = screen_.Cursor;
    long long x = from.X;
    long long y = from.Y;
    int fractionX = from.FractionX;
    int fractionY = from.FractionY;
    // No rotation and whole turns leave the offset alone; half a turn negates it exactly.
    const int angle = screen_.Rotation < 0 ? 0 : screen_.Rotation % 360;
    if (angle == 0) {
      x += dx;
      y += dy;
    } else if (angle == 180) {
      x -= dx;
      y -= dy;
    } else {
      double cosine = 0;
      double sine = 0;
      if (angle == 90) {
        sine = 1;
      } else if (angle == 270) {
        sine = -1;
      } else {
        const double radians = angle * std::numbers::pi / 180.0;
        cosine = std::cos(radians);
        sine = std::sin(radians);
      }
      const auto rx = static_cast<double>(dx);
      const auto ry = static_cast<double>(dy);
      AddRealOffset(rx * cosine + ry * sine / kPixelAspect, x, fractionX);
      AddRealOffset(ry * cosine - rx * sine * kPixelAspect, y, fractionY);
    }
    Finish(x, y, fractionX, fractionY);
  }

  // The end of every movement: the line unless B, the new cursor unless N, then both cleared.
  void Finish(long long x, long long y, int fractionX, int fractionY) {
    x = ClampToCursorRange(x);
    y = ClampToCursorRange(y);
    if (!blind_) {
      // A line visits one pixel a step along its longer axis, at most across the screen.
      const long long steps =
          std::max(std::llabs(x - screen_.Cursor.X), std::llabs(y - screen_.Cursor.Y));
      Charge(std::min<long long>(steps + 1, kScreenWidth));
      DrawClippedLine(screen_, screen_.Cursor.X, screen_.Cursor.Y, x, y);
    }
    if (!returning_) {
      screen_.Cursor = GraphicsCursor{static_cast<int>(x), static_cast<int>(y), fractionX,
                                      fractionY};
    }
    blind_ = false;
    returning_ = false;
  }

  ScreenServices& screen_;
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t commandStart_ = 0;  // where the command being read began, for messages
  bool blind_ = false;      // B: the next movement does not draw
  bool returning_ = false;  // N: the next movement leaves the cursor where it was
};

}  // namespace

void DrawCommands(ScreenServices& screen, std::string_view commands) {
  Interpreter(screen, commands).Run();
}
