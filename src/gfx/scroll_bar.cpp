// The horizontal scroll bar with its two arrow buttons, and the bevelled slider thumb.
#include "gfx/scroll_bar.h"

#include <string>

#include "gfx/draw_commands.h"
#include "platform/machine/rounding.h"

namespace {

// Run from one pixel inside a button's top-left corner: white top and right, grey bottom and left.
constexpr const char* kButtonBevel = "c15 r9d9 c8 l9u8";
// A black triangle 4 wide and 6 high pointing right; turned half a turn it points left.
constexpr const char* kArrow = "c0 u5rd5 eu3f d";

}  // namespace

void DrawScrollBar(ScreenServices& screen, float x, float y, float length, float colour) {
  DrawLine(screen, x, y, x + length - 1, y + 11, colour, LineKind::FilledBox);
  DrawLine(screen, x, y, x + 11, y + 11, 0, LineKind::Box);
  DrawLine(screen, x + length - 12, y, x + length - 1, y + 11, 0, LineKind::Box);
  PlotPixel(screen, x + 1, y + 1);
  DrawCommands(screen, kButtonBevel);
  PlotPixel(screen, x + length - 11, y + 1);
  DrawCommands(screen, kButtonBevel);
  PlotPixel(screen, x + length - 8, y + 8);
  DrawCommands(screen, std::string("a0") + kArrow);
  PlotPixel(screen, x + 7, y + 3);
  DrawCommands(screen, std::string("a2") + kArrow);
  // The half turn would otherwise stay in force for every later string, text included.
  DrawCommands(screen, "a0");
}

void DrawSliderThumb(ScreenServices& screen, float x, float y, float length, float thumbWidth,
                     float colour, float minimum, float maximum, float value) {
  const float right = x + length - 13;
  // The track between the buttons, edged grey at the top and right and white at the left and
  // bottom, so that it looks sunk into the bar.
  DrawLine(screen, x + 12, y, right, y + 11, 24, LineKind::FilledBox);
  DrawLine(screen, x + 11, y, right, y + 11, 0, LineKind::Box);
  DrawLine(screen, x + 12, y + 1, right, y + 10, 15, LineKind::Box);
  DrawLine(screen, x + 12, y + 1, right, y + 1, 8, LineKind::Line);
  DrawLine(screen, right, y + 1, right, y + 10, 8, LineKind::Line);

  const float travel = length - 24 - thumbWidth;
  const float offset =
      static_cast<float>(RoundHalfEven((value - minimum) * travel / (maximum - minimum)));
  const float left = x + 12 + offset;

  // The thumb's edges: white top and right, grey bottom and left, raised out of the track. The
  // width goes into the string as a whole number so that the string always reads.
  const std::string width = " " + std::to_string(RoundHalfEven(thumbWidth - 1));
  PlotPixel(screen, left, y + 1);
  DrawCommands(screen, "c15 R" + width + "D9 c8 L" + width + "U9");

  // Shading: the centre row in colour, each row further out one palette index lower.
  for (int k = 0; k <= 3; ++k) {
    const float shade = colour - static_cast<float>(k);
    DrawLine(screen, left + 1, y + 5 - k, left + thumbWidth - 2, y + 5 - k, shade, LineKind::Line);
    DrawLine(screen, left + 1, y + 5 + k, left + thumbWidth - 2, y + 5 + k, shade, LineKind::Line);
  }
}
