// Fuzzing the drawing-command interpreter with arbitrary strings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gfx/draw_commands.h"
#include "platform/machine/fatal_error.h"
#include "platform/machine/headless_backend.h"
#include "platform/machine/screen_services.h"

namespace {

constexpr std::size_t kLongestInput = 4096;

void RunCatchingFaults(ScreenServices& screen, std::string_view text) {
  try {
    DrawCommands(screen, text);
  } catch (const FatalError&) {
    // A broken string is reported, never a crash; what it drew before stays.
  }
}

bool CursorIsSound(const GraphicsCursor& c) {
  return c.X >= -kCursorLimit && c.X <= kCursorLimit && c.Y >= -kCursorLimit &&
         c.Y <= kCursorLimit && c.FractionX >= 0 && c.FractionX < 256 && c.FractionY >= 0 &&
         c.FractionY < 256;
}

// The drawing work counted for text from the middle of the screen with no rotation or scale,
// within budget: never more than the budget, which never falls below 0.
long long Cost(ScreenServices& screen, std::string_view text, long long budget) {
  screen.Cursor = GraphicsCursor{160, 100, 128, 128};
  screen.Rotation = -1;
  screen.Scale = 0;
  screen.DrawingBudget = budget;
  RunCatchingFaults(screen, text);
  if (screen.DrawingBudget < 0 || screen.DrawingBudget > budget) std::abort();
  const long long cost = budget - screen.DrawingBudget;
  screen.DrawingBudget = -1;
  return cost;
}

}  // namespace

// Each input runs twice: on the whole screen, then inside a small relative viewport, where no
// pixel outside the clipping rectangle may change. Then its counted work is the same on a blank
// screen as on the one it drew on, so a picture costs the same wherever it is drawn.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLongestInput) return -1;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  HeadlessBackend backend;
  ScreenServices screen(backend);
  SelectGraphicsMode(screen);
  RunCatchingFaults(screen, text);
  if (!CursorIsSound(screen.Cursor)) std::abort();

  SetViewport(screen, 40, 30, 200, 150, true);
  const auto before = screen.Frame;
  RunCatchingFaults(screen, text);
  if (!CursorIsSound(screen.Cursor) || screen.Colour < 0 || screen.Colour > 255) std::abort();
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (x >= 40 && x <= 200 && y >= 30 && y <= 150) continue;
      const auto i = static_cast<std::size_t>(y * kScreenWidth + x);
      if (screen.Frame[i] != before[i]) std::abort();
    }
  }

  ResetViewport(screen);
  HeadlessBackend blankBackend;
  ScreenServices blank(blankBackend);
  SelectGraphicsMode(blank);
  constexpr long long kBudget = 1LL << 40;
  if (Cost(blank, text, kBudget) != Cost(screen, text, kBudget)) std::abort();
  Cost(blank, text, 1000);
  return 0;
}
