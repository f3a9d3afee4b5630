// The window back end on SDL's dummy video driver: placement, palette lookup, time and waits.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/machine/game_keys.h"
#include "platform/machine/screen_services.h"
#include "platform/backends/sdl_backend.h"
#include "platform/backends/window_scaler.h"

namespace {

// A graphics-mode screen on a real SdlBackend, for tests that need no visible window. The steps of
// the constructor depend on each other: the driver choice has to be in the environment before SDL
// starts its video, the screen needs a backend to refer to, and the mode is selected on that
// screen.
struct WindowScreen {
  WindowScreen() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    backend = std::make_unique<SdlBackend>();
    screen = std::make_unique<ScreenServices>(*backend);
    SelectGraphicsMode(*screen);
  }
  // Declared before the screen because members are destroyed in reverse order: the screen was
  // built on a reference to this backend and so goes first.
  std::unique_ptr<SdlBackend> backend;
  std::unique_ptr<ScreenServices> screen;
};

// Packs a palette colour as opaque alpha, red, green, blue from the top byte down, the same order
// the PixelLayout of the resize test describes, so results compare directly with shown pixels.
std::uint32_t Shown(const Rgb6& colour) {
  return 0xFF000000u | static_cast<std::uint32_t>(LevelTo8Bit(colour.Red)) << 16 |
         static_cast<std::uint32_t>(LevelTo8Bit(colour.Green)) << 8 | LevelTo8Bit(colour.Blue);
}

// Blocks of 4x4 game pixels in sixteen colours, so that the middle of every block shows its
// colour exactly whatever the filtering between blocks.
int BlockColour(int x, int y) { return 16 + (x / 4 + 3 * (y / 4)) % 16; }

// Fills the whole frame from BlockColour, so only entries 16 to 31 occur. Pixel (5, 9) lies in
// block column 1, row 2 and gets 16 + (1 + 3 * 2) % 16 = 23. Neighbouring blocks differ by 1
// across and 3 down, so a picture shifted by one block does not match.
void FillWithBlocks(ScreenServices& screen) {
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      screen.Frame[static_cast<std::size_t>(y * kScreenWidth + x)] =
          static_cast<std::uint8_t>(BlockColour(x, y));
    }
  }
}

// Every block's middle shows its colour through the palette; outside the 4:3 area all is black.
void ExpectBlocksShown(const ShownImage& image, const ScreenServices& screen) {
  // A fatal assertion leaves only this helper, not the calling test. It has to come first, since
  // the lookups below index the pixels without a bounds check.
  ASSERT_GT(image.Width, 0);
  ASSERT_EQ(image.Pixels.size(), static_cast<std::size_t>(image.Width * image.Height));
  const ShownArea area = AreaForOutput(image.Width, image.Height);
  auto at = [&](int x, int y) {
    return image.Pixels[static_cast<std::size_t>(y * image.Width + x)];
  };
  int wrong = 0;
  for (int by = 0; by < kScreenHeight; by += 4) {
    for (int bx = 0; bx < kScreenWidth; bx += 4) {
      // The middle of a four-pixel block is bx + 2; numerator and denominator are both doubled. In
      // a 1440 wide area starting at 240, the middle is 240 + (bx + 2) * 1440 / kScreenWidth.
      const int x = area.X + (2 * bx + 4) * area.Width / (2 * kScreenWidth);
      const int y = area.Y + (2 * by + 4) * area.Height / (2 * kScreenHeight);
      const std::uint32_t expected =
          Shown(screen.Palette[static_cast<std::size_t>(BlockColour(bx, by))]);
      // The count rises only on a mismatch, and just the first five are reported, so a wholly
      // wrong picture does not flood the log.
      if (at(x, y) != expected && ++wrong <= 5) {
        ADD_FAILURE() << "block " << bx << "," << by << " at " << x << "," << y << " shows "
                      << std::hex << at(x, y) << " instead of " << expected;
      }
    }
  }
  for (int y = 0; y < image.Height; y += 7) {
    for (int x = 0; x < image.Width; x += 7) {
      const bool inside = x >= area.X && x < area.X + area.Width && y >= area.Y &&
                          y < area.Y + area.Height;
      if (!inside) {
        EXPECT_EQ(at(x, y), 0xFF000000u) << x << "," << y;
      }
    }
  }
}

}  // namespace

// The expected areas round down: 300x100 has room for 100 * 4 / 3 = 133 columns, and (300 - 133) /
// 2 puts them at 83. The last two numbers of each area are whole factors that stay at 1 even for
// an empty output.
TEST(SdlBackend, FrameGoesToTheLargestCentredFourByThreeArea) {
  const struct {
    int width, height;
    ShownArea area;
  } cases[] = {
      {1280, 960, {0, 0, 1280, 960, 4, 4}},   {1920, 1080, {240, 0, 1440, 1080, 4, 5}},
      {640, 480, {0, 0, 640, 480, 2, 2}},     {1000, 1000, {0, 125, 1000, 750, 3, 3}},
      {960, 720, {0, 0, 960, 720, 3, 3}},     {320, 240, {0, 0, 320, 240, 1, 1}},
      {300, 100, {83, 0, 133, 100, 1, 1}},    {2000, 600, {600, 0, 800, 600, 2, 3}},
      {0, 0, {0, 0, 0, 0, 1, 1}},   {640, 400, {53, 0, 533, 400, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const ShownArea area = AreaForOutput(c.width, c.height);
    EXPECT_EQ(area.X, c.area.X);
    EXPECT_EQ(area.Y, c.area.Y);
    EXPECT_EQ(area.Width, c.area.Width);
    EXPECT_EQ(area.Height, c.area.Height);
    EXPECT_EQ(area.ColumnFactor, c.area.ColumnFactor);
    EXPECT_EQ(area.RowFactor, c.area.RowFactor);
  }
}

TEST(SdlBackend, WindowShowsTheFrameThroughThePaletteAndFollowsPaletteChanges) {
  WindowScreen w;
  FillWithBlocks(*w.screen);
  w.backend->Pump(*w.screen);
  ExpectBlocksShown(w.backend->ReadShownImage(), *w.screen);
  // A palette change alone, with the same frame, reaches the window at the next retrace.
  w.screen->Palette[20] = Rgb6{63, 0, 21};
  // Entries 20 and 31 both lie in the range the blocks use, so the check below would fail if the
  // window still showed the old colours.
  w.screen->Palette[31] = Rgb6{5, 50, 40};
  w.backend->Wait(*w.screen, w.backend->Now() + 0.03, false);
  ExpectBlocksShown(w.backend->ReadShownImage(), *w.screen);
}

TEST(SdlBackend, ClockIsTheLocalTimeOfDayAndWaitsLastUntilTheirEnd) {
  WindowScreen w;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const double timeOfDay = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  double difference = w.backend->Now() - timeOfDay;
  if (difference > 43200) difference -= 86400;  // the test ran across midnight
  // std::time drops the fraction of the second, so a difference of up to about one second is
  // normal even with a correct clock.
  EXPECT_LT(std::abs(difference), 2.0);
  for (bool wakeOnKey : {false, true}) {
    const double until = w.backend->Now() + 0.02;
    w.backend->Wait(*w.screen, until, wakeOnKey);
    EXPECT_GE(w.backend->Now(), until);
  }
  EXPECT_EQ(PollKey(*w.screen), "");
  // A whole retrace, waited for in one sleep, still ends no sooner than that retrace's end.
  for (int i = 0; i < 5; ++i) {
    const double position = w.backend->Now() * kRetracesPerSecond;
    const double fraction = position - std::floor(position);
    // The earliest end a whole retrace can have, counted in retraces: the current one's if the
    // position is still inside it, otherwise the next one's. From 100.9, past the retrace part,
    // that is 101 + kRetraceFraction. The position is taken before the wait, so this is a lower
    // bound.
    const double end = std::floor(position) + (fraction < kRetraceFraction ? 0.0 : 1.0) +
                       kRetraceFraction;
    WaitForWholeRetrace(*w.screen);
    EXPECT_GE(w.backend->Now() * kRetracesPerSecond, end - 1e-6);
  }
}

TEST(SdlBackend, AfterLeavingGraphicsNothingIsShownAndWaitsStillPass) {
  WindowScreen w;
  w.backend->Pump(*w.screen);
  // Shows that there was a picture to lose; without it the empty result after the switch would
  // prove nothing.
  EXPECT_FALSE(w.backend->ReadShownImage().Pixels.empty());
  SwitchToTextMode(*w.screen);
  EXPECT_TRUE(w.backend->ReadShownImage().Pixels.empty());
  const double until = w.backend->Now() + 0.01;
  w.backend->Wait(*w.screen, until, false);
  EXPECT_GE(w.backend->Now(), until);
}

// Compares the window, built up by partial updates, with a picture drawn in one go from the same
// frame and palette. Any region an update missed shows up as a difference.
TEST(SdlBackend, AfterPartialUpdatesAndAResizeTheWindowHoldsTheFullRedraw) {
  WindowScreen w;
  EXPECT_FALSE(w.backend->ShowsThroughTexture());
  FillWithBlocks(*w.screen);
  w.backend->Pump(*w.screen);
  // What a fresh window of the shown size holds after one whole redraw.
  auto fullRedraw = [&](int width, int height) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    WindowPicture picture;
    RetargetPicture(picture, PixelTarget{pixels.data(), width, height, width * 4,
                                         PixelLayout{16, 8, 0, 0xFF000000u}});
    UpdatePicture(picture, w.screen->Frame, LookupFor(w.screen->Palette));
    return pixels;
  };
  // The pair of zeros keeps the window's initial size. The frame only changes in this first pass;
  // later the strip already holds colour 3, leaving the resize and the palette change to be
  // followed.
  for (const auto& [width, height] : {std::pair{0, 0}, std::pair{1001, 677}, std::pair{640, 480}}) {
    if (width > 0) w.backend->ResizeWindow(width, height);
    // Some rows drawn on, one retrace later a palette entry changed under the same frame.
    for (int x = 30; x < 90; ++x) w.screen->Frame[static_cast<std::size_t>(70 * kScreenWidth + x)] = 3;
    w.backend->Wait(*w.screen, w.backend->Now() + 0.02, false);
    // The remainder keeps red within the 0 to 63 levels and makes it differ from pass to pass: 0,
    // then 1001 % 64 = 41, then 0 again. No block uses entry 3, so only the strip changes.
    w.screen->Palette[3] = Rgb6{static_cast<std::uint8_t>(width % 64), 40, 7};
    w.backend->Wait(*w.screen, w.backend->Now() + 0.02, false);
    const ShownImage image = w.backend->ReadShownImage();
    SCOPED_TRACE(std::to_string(image.Width) + "x" + std::to_string(image.Height));
    if (width > 0) {
      EXPECT_EQ(image.Width, width);
      EXPECT_EQ(image.Height, height);
    }
    EXPECT_TRUE(image.Pixels == fullRedraw(image.Width, image.Height));
  }
}

TEST(SdlBackend, OnlyAnExposureOrANewSizeSendsThePictureAgain) {
  WindowScreen w;
  FillWithBlocks(*w.screen);
  w.backend->Pump(*w.screen);
  const ShownImage image = w.backend->ReadShownImage();
  const long long whole = static_cast<long long>(image.Width) * image.Height;
  // The pointer crossing the window's edge, the focus coming and going, a move: nothing lost.
  auto sentAfter = [&](WindowEvent event) {
    const long long before = w.backend->SentPixels();
    w.backend->Input().Event(event);
    w.backend->Wait(*w.screen, w.backend->Now() + 0.03, true);
    return w.backend->SentPixels() - before;
  };
  for (const WindowEvent event : {WindowEvent::PointerEntered, WindowEvent::PointerLeft,
                                  WindowEvent::FocusGained, WindowEvent::FocusLost,
                                  WindowEvent::Moved}) {
    EXPECT_EQ(sentAfter(event), 0) << "window event " << static_cast<int>(event);
  }
  // The window system lost the window's contents: all of it is sent again.
  EXPECT_EQ(sentAfter(WindowEvent::Exposed), whole);
}

TEST(SdlBackend, AnEmptyKeyPollSleepsUntilTheClockMovesOn) {
  WindowScreen w;
  for (int i = 0; i < 3; ++i) {
    // Reading the clock here matters beyond the comparison: it makes the following empty poll end
    // at a tick rather than sleep on for a key. The tick is worked out before polling, as
    // afterwards it would be a later one.
    const float before = ClockSeconds(*w.screen);
    const double tick = NextClockTick(w.backend->Now());
    EXPECT_EQ(PollKey(*w.screen), "");
    EXPECT_GE(w.backend->Now(), tick);
    EXPECT_NE(ClockSeconds(*w.screen), before);
  }
}

TEST(SdlBackend, APollLoopThatNeverLooksAtTheClockSleepsUntilAKey) {
  WindowScreen w;
  EXPECT_EQ(PollKey(*w.screen), "");  // the clock was read before: this one ends at a tick
  const auto start = std::chrono::steady_clock::now();
  std::thread typist([input = w.backend->Input()] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    input.KeyPress("a");
  });
  EXPECT_EQ(PollKey(*w.screen), "");  // sleeps past several ticks, until the key
  const double slept =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  typist.join();
  EXPECT_GE(slept, 0.25);
  EXPECT_EQ(PollKey(*w.screen), "a");
}

TEST(SdlBackend, EveryNamedKeyReachesTheGameAsTheTableGivesIt) {
  WindowScreen w;
  // Each key press as the keyboard sends it (SPACE, a printable character, as text input).
  for (const GameKey& key : GameKeys()) {
    SCOPED_TRACE(std::string(key.Name));
    w.backend->Input().KeyPress(std::string(key.Text));
    w.backend->Wait(*w.screen, w.backend->Now() + 0.05, true);
    EXPECT_EQ(PollKey(*w.screen), key.Text);
  }
}
