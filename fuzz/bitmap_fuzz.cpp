// Fuzzing the BMP loader with arbitrary files drawn on a headless screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gfx/bitmap.h"
#include "platform/machine/fatal_error.h"
#include "platform/machine/headless_backend.h"
#include "platform/machine/screen_services.h"

namespace {

constexpr std::size_t kLongestInput = 1 << 16;
constexpr int kLeft = 100;
constexpr int kTop = 60;

bool ViewportIsWholeScreen(const ScreenServices& s) {
  return s.ClipLeft == 0 && s.ClipTop == 0 && s.ClipRight == kScreenWidth - 1 &&
         s.ClipBottom == kScreenHeight - 1 && s.OriginX == 0 && s.OriginY == 0;
}

}  // namespace

// A file is drawn, refused or reported as broken, never a crash. Afterwards the viewport is the
// whole screen again, the image's place is where it was or the top-left corner, and a file that
// is not refused changes no pixel outside its clipping rectangle and no colour past its table.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLongestInput) return -1;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  BitmapHeader header;
  try {
    ByteFile probe = ByteFileFromString("fuzz.bmp", bytes);
    header = ReadBitmapHeader(probe);
  } catch (const FatalError&) {
    header.Refusal = "cut inside the header";
  }

  HeadlessBackend backend;
  ScreenServices screen(backend);
  SelectGraphicsMode(screen);
  const auto frameBefore = screen.Frame;
  const auto paletteBefore = screen.Palette;
  ByteFile file = ByteFileFromString("fuzz.bmp", bytes);
  float x = kLeft;
  float y = kTop;
  try {
    ShowBitmapFile(screen, file, x, y);
  } catch (const FatalError&) {
    // A broken file is reported; what was drawn before stays.
  }
  if (!ViewportIsWholeScreen(screen)) std::abort();
  const bool moved = x == 0 && y == 0;
  if (!moved && (x != kLeft || y != kTop)) std::abort();
  if (!header.Refusal.empty()) return 0;

  const long long width = header.Width;
  const long long height = std::llabs(static_cast<long long>(header.Height));
  const long long right = moved ? kScreenWidth - 1 : kLeft + width;
  const long long bottom = moved ? kScreenHeight - 2 : kTop + height;
  const int left = moved ? 0 : kLeft;
  const int top = moved ? 0 : kTop;
  for (int py = 0; py < kScreenHeight; ++py) {
    for (int px = 0; px < kScreenWidth; ++px) {
      if (px >= left && px <= right && py >= top && py <= bottom) continue;
      const auto i = static_cast<std::size_t>(py * kScreenWidth + px);
      if (screen.Frame[i] != frameBefore[i]) std::abort();
    }
  }
  const auto used = static_cast<std::size_t>(header.BitsPerPixel * header.BitsPerPixel);
  for (std::size_t i = used; i < screen.Palette.size(); ++i) {
    const Rgb6& a = screen.Palette[i];
    const Rgb6& b = paletteBefore[i];
    if (a.Red != b.Red || a.Green != b.Green || a.Blue != b.Blue) std::abort();
  }
  return 0;
}
