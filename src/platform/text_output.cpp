// Lines of text: the built-in font on the graphics screen, standard output on the text screen.
#include <iostream>

#include "platform/screen_services.h"
#include "platform/text_output.h"

namespace {
// Prints a line to standard output or draws it into the frame as 8x8 glyphs, as textMode says. The
// text cursor lives in ScreenServices, so each call goes on where the last one stopped.
constexpr int kColumns = kScreenWidth / 8;
constexpr int kRows = kScreenHeight / 8;
}  // namespace

void PrintLine(ScreenServices& screen, std::string_view text) {
  if (screen.textMode) {
    std::cout << text << '\n' << std::flush;
    return;
  }
  for (char c : text) {
    // Wrapping waits for the next character, so with 320 pixels a line of exactly 40 characters
    // takes one row, not two.
    if (screen.textColumn >= kColumns) {
      screen.textColumn = 0;
      ++screen.textRow;
    }
    // Nothing scrolls: past the bottom, text overwrites the last row.
    if (screen.textRow >= kRows) screen.textRow = kRows - 1;
    const auto& glyph = BuiltinGlyph(static_cast<unsigned char>(c));
    const int left = screen.textColumn * 8;
    const int top = screen.textRow * 8;
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        // The highest bit is the leftmost pixel.
        const bool on = (glyph[static_cast<std::size_t>(row)] >> (7 - column)) & 1;
        screen.frame[static_cast<std::size_t>((top + row) * kScreenWidth + left + column)] =
            static_cast<std::uint8_t>(on ? 15 : 0);
      }
    }
    ++screen.textColumn;
  }
  screen.textColumn = 0;
  if (screen.textRow < kRows - 1) ++screen.textRow;
}

void SwitchToTextMode(ScreenServices& screen) {
  screen.backend->LeaveGraphics();
  screen.textMode = true;
}

void SetTextModeColours(ScreenServices& screen, int foreground, int background) {
  screen.textForeground = foreground;
  screen.textBackground = background;
}
