// Lines of text: the built-in font on the graphics screen, standard output on the text screen.
#include <iostream>

#include "platform/machine/screen_services.h"
#include "platform/machine/text_output.h"

namespace {
// Writes each text into the frame as 8x8 cells while graphics are on, and to standard output once
// TextMode is set. The cursor in ScreenServices carries over from call to call, and nothing
// scrolls: at the bottom, new lines overwrite the last row.
constexpr int kColumns = kScreenWidth / 8;
constexpr int kRows = kScreenHeight / 8;
}  // namespace

void PrintLine(ScreenServices& screen, std::string_view text) {
  if (screen.TextMode) {
    std::cout << text << '\n' << std::flush;
    return;
  }
  for (char c : text) {
    // Wrapping waits for the next character, so exactly 40 characters from column 0 fill one row
    // without skipping another.
    if (screen.TextColumn >= kColumns) {
      screen.TextColumn = 0;
      ++screen.TextRow;
    }
    if (screen.TextRow >= kRows) screen.TextRow = kRows - 1;
    const auto& glyph = BuiltinGlyph(static_cast<unsigned char>(c));
    const int left = screen.TextColumn * 8;
    const int top = screen.TextRow * 8;
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        // Bit 7 is column 0. Clear bits write 0, so a cell fully replaces what was there.
        const bool on = (glyph[static_cast<std::size_t>(row)] >> (7 - column)) & 1;
        screen.Frame[static_cast<std::size_t>((top + row) * kScreenWidth + left + column)] =
            static_cast<std::uint8_t>(on ? 15 : 0);
      }
    }
    ++screen.TextColumn;
  }
  screen.TextColumn = 0;
  if (screen.TextRow < kRows - 1) ++screen.TextRow;
}

void SwitchToTextMode(ScreenServices& screen) {
  screen.backend->LeaveGraphics();
  screen.TextMode = true;
}

void SetTextModeColours(ScreenServices& screen, int foreground, int background) {
  screen.TextForeground = foreground;
  screen.TextBackground = background;
}
