// Direct palette writes and waits paced by the display's vertical retrace.
#include "gfx/palette.h"

#include "platform/machine/rounding.h"

void SetPaletteEntry(ScreenServices& screen, double index, double red, double green, double blue) {
  // The colour-table port takes a byte; the display keeps the low 6 bits of each level.
  auto level = [](double v) { return static_cast<std::uint8_t>(RoundHalfEven(v) & 63); };
  screen.Palette[static_cast<std::size_t>(RoundHalfEven(index) & 255)] =
      Rgb6{level(red), level(green), level(blue)};
}

void RetraceDelay(ScreenServices& screen, double seconds) {
  const double limit = seconds * kRetracesPerSecond;
  for (int i = 0; i <= limit; ++i) {
    WaitForWholeRetrace(screen);
  }
}
