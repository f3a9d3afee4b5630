// Fuzzing the drawing-command interpreter with arbitrary strings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gfx/draw_commands.h"
#include "platform/fatal_error.h"
#include "platform/headless_backend.h"
#include "platform/screen_services.h"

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
  return c.x >= -kCursorLimit && c.x <= kCursorLimit && c.y >= -kCursorLimit &&
         c.y <= kCursorLimit && c.fractionX >= 0 && c.fractionX < 256 && c.fractionY >= 0 &&
         c.fractionY < 256;
}

}  // namespace

// Each input runs twice: on the whole screen, then inside a small relative viewport, where no
// pixel outside the clipping rectangle may change.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLongestInput) return -1;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  HeadlessBackend backend;
  ScreenServices screen(backend);
  SelectGraphicsMode(screen);
  RunCatchingFaults(screen, text);
  if (!CursorIsSound(screen.cursor)) std::abort();

  SetViewport(screen, 40, 30, 200, 150, true);
  const auto before = screen.frame;
  RunCatchingFaults(screen, text);
  if (!CursorIsSound(screen.cursor) || screen.colour < 0 || screen.colour > 255) std::abort();
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (x >= 40 && x <= 200 && y >= 30 && y <= 150) continue;
      const auto i = static_cast<std::size_t>(y * kScreenWidth + x);
      if (screen.frame[i] != before[i]) std::abort();
    }
  }
  return 0;
}
