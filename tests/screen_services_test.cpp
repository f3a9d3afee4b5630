// The screen services: pixels, lines, fills, blocks, viewport, keys, clock and retrace.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <random>
#include <utility>
#include <vector>

#include "platform/machine/fatal_error.h"
#include "gfx/palette.h"
#include "platform/machine/rounding.h"
#include "test_screen.h"

TEST(ScreenServices, DefaultPaletteHasTheVgaColours) {
  TestGame t;
  EXPECT_EQ(t.game.Palette[15].Red, 63);
  EXPECT_EQ(t.game.Palette[1].Blue, 42);
  EXPECT_EQ(t.game.Palette[40].Red, 63);
  EXPECT_EQ(t.game.Palette[40].Green, 0);
  EXPECT_EQ(t.game.Palette[255].Red, 0);
  EXPECT_EQ(LevelTo8Bit(42), 170);
}

TEST(ScreenServices, LineClipsAndBoxesFill) {
  TestGame t;
  DrawLine(t.game, -1000000, 50, 1000000, 50, 7, LineKind::Line);
  EXPECT_EQ(PixelAt(t.game, 0, 50), 7);
  EXPECT_EQ(PixelAt(t.game, 319, 50), 7);
  DrawLine(t.game, 10, 10, 12, 12, 9, LineKind::FilledBox);
  EXPECT_EQ(PixelAt(t.game, 11, 11), 9);
  EXPECT_EQ(PixelAt(t.game, 13, 11), 0);
  EXPECT_EQ(t.game.Cursor.X, 12);
}

TEST(ScreenServices, LinesLightThePixelsOfTheirRoundedOffsets) {
  // A line's definition: at step i along the longer axis, the shorter axis is offset by
  // i * minor / major rounded to nearest, halves away from the start; clipped pixel by pixel.
  const struct { long long x1, y1, x2, y2; } cases[] = {
      {10, 10, 300, 47}, {300, 47, 10, 10}, {5, 190, 17, 3}, {-400, -90, 700, 300},
      {160, 100, 160, 100}, {0, 0, 319, 199}, {319, 0, 0, 199}, {-5000, 77, 5000, 78},
      {100, -1000, 113, 1000}, {50, 60, 90, 100},
      // straight across and down, either way, partly or wholly outside the viewport
      {5, 50, 400, 50}, {400, 50, 5, 50}, {300, 20, 300, -40}, {10, -10, 10, 500},
      {-3, 5, 250, 5}, {10, 170, 100, 170}, {-30, 20, -30, 90}, {270, 30, 290, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
    TestGame t;
    SetViewport(t.game, 20, 15, 299, 180, true);
    t.game.Colour = 9;
    DrawClippedLine(t.game, c.x1, c.y1, c.x2, c.y2);
    auto expected = t.game.Frame;
    expected.fill(0);
    const long long dx = std::llabs(c.x2 - c.x1), dy = std::llabs(c.y2 - c.y1);
    const long long major = std::max(dx, dy), minor = std::min(dx, dy);
    for (long long i = 0; i <= major; ++i) {
      const long long offset = major == 0 ? 0 : (2 * i * minor + major) / (2 * major);
      const long long along = dx >= dy ? c.x1 + (c.x2 >= c.x1 ? i : -i) : c.y1 + (c.y2 >= c.y1 ? i : -i);
      const long long across = dx >= dy ? c.y1 + (c.y2 >= c.y1 ? offset : -offset)
                                        : c.x1 + (c.x2 >= c.x1 ? offset : -offset);
      const long long x = (dx >= dy ? along : across) + 20;
      const long long y = (dx >= dy ? across : along) + 15;
      if (x >= 20 && x <= 299 && y >= 15 && y <= 180) {
        expected[static_cast<std::size_t>(y * kScreenWidth + x)] = 9;
      }
    }
    EXPECT_EQ(t.game.Frame, expected);
  }
}

TEST(ScreenServices, FloodFillStopsAtBorderAndFillsRegionsHoldingThePaint) {
  TestGame t;
  DrawLine(t.game, 10, 10, 20, 20, 15, LineKind::Box);
  PlotPixel(t.game, 15, 15, 4);
  FloodFill(t.game, 12, 12, 4, 15);
  EXPECT_EQ(PixelAt(t.game, 19, 19), 4);
  EXPECT_EQ(PixelAt(t.game, 21, 21), 0);
  FloodFill(t.game, 0, 0, 3, 15);  // the whole screen outside the box
  EXPECT_EQ(PixelAt(t.game, 319, 199), 3);
  EXPECT_EQ(PixelAt(t.game, 15, 15), 4);
}

TEST(ScreenServices, FloodFillsInTurnEachFillTheirWholeRegion) {
  // The lose screen fills its letters over and over: a fill must not take the pixels an
  // earlier one painted for done, however many fills came before (past 255 too).
  TestGame t;
  DrawLine(t.game, 10, 10, 20, 20, 15, LineKind::Box);
  for (int fill = 1; fill <= 600; ++fill) {
    const int paint = 1 + fill % 2;
    FloodFill(t.game, fill % 2 == 0 ? 11 : 19, 15, paint, 15);
    ASSERT_EQ(PixelAt(t.game, 11, 11), paint) << fill;
    ASSERT_EQ(PixelAt(t.game, 19, 19), paint) << fill;
    ASSERT_EQ(PixelAt(t.game, 21, 21), 0) << fill;
  }
}

TEST(ScreenServices, FloodFillPaintsExactlyTheConnectedRegion) {
  // Mazes of border lines, some pixels already holding the paint, fills from inside a viewport:
  // the fill must paint the 4-connected non-border pixels reachable inside the clip, no more.
  std::mt19937 random(7);
  for (int maze = 0; maze < 40; ++maze) {
    SCOPED_TRACE(maze);
    TestGame t;
    SetViewport(t.game, 10, 5, 300, 190, false);
    for (int i = 0; i < 60; ++i) {
      const auto at = [&](int n) { return static_cast<double>(random() % n); };
      DrawLine(t.game, at(320), at(200), at(320), at(200), i % 5 == 0 ? 4 : 15, LineKind::Line);
    }
    const int startX = 10 + static_cast<int>(random() % 291);
    const int startY = 5 + static_cast<int>(random() % 186);
    auto expected = t.game.Frame;
    if (expected[static_cast<std::size_t>(startY * kScreenWidth + startX)] != 15) {
      std::vector<bool> seen(expected.size(), false);
      std::vector<std::pair<int, int>> open = {{startX, startY}};
      seen[static_cast<std::size_t>(startY * kScreenWidth + startX)] = true;
      while (!open.empty()) {
        const auto [x, y] = open.back();
        open.pop_back();
        expected[static_cast<std::size_t>(y * kScreenWidth + x)] = 4;
        for (const auto& [nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}) {
          if (nx < 10 || nx > 300 || ny < 5 || ny > 190) continue;
          const auto k = static_cast<std::size_t>(ny * kScreenWidth + nx);
          if (seen[k] || t.game.Frame[k] == 15) continue;
          seen[k] = true;
          open.push_back({nx, ny});
        }
      }
    }
    FloodFill(t.game, startX, startY, 4, 15);
    EXPECT_EQ(t.game.Frame, expected);
  }
}

TEST(ScreenServices, CaptureOffScreenAndPasteOutsideClipFails) {
  TestGame t;
  SpriteBlock block(100);
  PlotPixel(t.game, 319, 199, 5);
  CaptureBlock(t.game, 315, 195, 324, 204, block);
  EXPECT_EQ(block.Width, 10);
  EXPECT_EQ(block.Pixels[4 * 10 + 4], 5);
  EXPECT_THROW(PasteBlock(t.game, 315, 195, block, PasteMode::Copy), FatalError);
  SpriteBlock tiny(4);
  EXPECT_THROW(CaptureBlock(t.game, 0, 0, 2, 2, tiny), FatalError);
}

TEST(ScreenServices, ThePaletteIsPackedForADisplayInTheByteOrderItAsks) {
  std::array<Rgb6, 256> palette{};
  palette[7] = {63, 42, 1};  // shown as 255, 170, 4
  palette[200] = {0x40 | 21, 0, 63};  // only the low 6 bits count: 85, 0, 255
  const auto window = PackedPalette(palette, 16, 8, 0);
  const auto canvas = PackedPalette(palette, 0, 8, 16, 0xFF000000u);
  EXPECT_EQ(window[7], 0x00FFAA04u);
  EXPECT_EQ(canvas[7], 0xFF04AAFFu);
  EXPECT_EQ(window[200], 0x005500FFu);
  EXPECT_EQ(canvas[0], 0xFF000000u);
}

TEST(ScreenServices, RetracesAreNumberedAndFoundFromATime) {
  const double frame = 1.0 / kRetracesPerSecond;
  const struct {
    double time;
    int number;
    bool inRetrace;  // the first tenth of the frame
    double next;
  } cases[] = {
      {0.0, 0, true, frame},
      {0.05 * frame, 0, true, frame},
      {0.5 * frame, 0, false, frame},
      {3 * frame - 1e-12, 3, true, 4 * frame},  // a hair below a retrace counts as on it
      {43200.0, 3024000, true, 43200.0 + frame},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RetraceNumber(c.time), c.number) << c.time;
    EXPECT_EQ(InRetraceAt(c.time), c.inRetrace) << c.time;
    EXPECT_NEAR(NextRetrace(c.time), c.next, 1e-9) << c.time;
  }
}

TEST(ScreenServices, RetraceDelayCountsWholeRetraces) {
  const struct { double seconds; int retraces; } cases[] = {
      {0.0, 1}, {0.01, 1}, {0.02, 2}, {0.03, 3}, {0.04, 3}, {0.08, 6}, {-0.5, 0}};
  for (const auto& c : cases) {
    TestGame t;
    WaitForRetraceStart(t.game);
    WaitForRetraceEnd(t.game);
    const double before = t.backend.Elapsed();
    RetraceDelay(t.game, c.seconds);
    // Each retrace after the first costs one 1/70 s frame.
    const double frames = (t.backend.Elapsed() - before) * kRetracesPerSecond;
    EXPECT_NEAR(frames, c.retraces, 0.2) << c.seconds;
  }
}

TEST(ScreenServices, ClockAdvancesInWholeTicksAndSurvivesMidnight) {
  HeadlessBackend backend(86399.9);
  ScreenServices screen(backend);
  const float before = ClockSeconds(screen);
  while (ClockSeconds(screen) == before) backend.Wait(screen, backend.Now() + 0.001, false);
  const float first = ClockSeconds(screen);  // a tick has just begun
  backend.Wait(screen, backend.Now() + 0.05, false);
  EXPECT_EQ(ClockSeconds(screen), first);  // still inside the same tick
  backend.Wait(screen, backend.Now() + 0.16, false);
  EXPECT_LT(ClockSeconds(screen), 1.0f);
  EXPECT_NEAR(ElapsedSeconds(ClockSeconds(screen), first), 0.21f, 0.06f);
}

// A back end whose clock the test sets, forwards or back.
class SetClock : public Backend {
 public:
  double Time = 0;
  double Now() override { return Time; }
  void Wait(ScreenServices&, double until, bool) override { Time = until; }
  void Pump(ScreenServices&) override {}
  void LeaveGraphics() override {}
};

TEST(ScreenServices, ClockReadsWithinATickAgreeWithTheTickArithmetic) {
  // The clock's definition: whole ticks since midnight, as seconds rounded to hundredths.
  constexpr double kTick = 65536.0 / 1193182.0;
  auto defined = [](double time) {
    const double ticks = std::floor(std::fmod(time, 86400.0) / kTick);
    return static_cast<float>(RoundHalfEven(ticks * kTick * 100.0) / 100.0);
  };
  SetClock backend;
  ScreenServices screen(backend);
  // Runs of 1 ms polls from a start, then the times a few steps of a double either side of each
  // tick's start met on the way, and a step back to the run's start; over midday, midnight,
  // the second day's end and a time no run reaches.
  for (const double start : {0.0, 43200.0, 86399.9, 2 * 86400.0 - 0.2, 5 * 86400.0 + 7.0}) {
    std::vector<double> times;
    for (int i = 0; i < 400; ++i) times.push_back(start + 0.001 * i);
    for (double tick = NextClockTick(start); tick < start + 0.4; tick = NextClockTick(tick + 0.001)) {
      double near = tick;
      for (int i = 0; i < 4; ++i) near = std::nextafter(near, 0.0);
      for (int i = 0; i < 8; ++i, near = std::nextafter(near, 1e9)) times.push_back(near);
    }
    times.push_back(start);
    for (const double time : times) {
      backend.Time = time;
      ASSERT_EQ(ClockSeconds(screen), defined(time)) << std::setprecision(17) << time;
    }
  }
}

TEST(ScreenServices, NextClockTickIsWhereTheClockFirstShowsAnotherValue) {
  auto clockAt = [](double time) {
    HeadlessBackend backend(time);
    ScreenServices screen(backend);
    return ClockSeconds(screen);
  };
  // Midday, inside a tick, on a tick's start, a run's second day, and the last tick of a day,
  // which midnight cuts short.
  for (const double now : {43200.0, 43200.03, 65536.0 / 1193182.0 * 786000, 86400.0 + 12.3,
                           86399.99, 2 * 86400.0 - 0.001}) {
    SCOPED_TRACE(now);
    const double next = NextClockTick(now);
    EXPECT_GT(next, now);
    EXPECT_LE(next - now, 65536.0 / 1193182.0 + 1e-9);
    EXPECT_EQ(clockAt(next - 1e-6), clockAt(now));
    EXPECT_NE(clockAt(next + 1e-6), clockAt(now));
  }
}

TEST(ScreenServices, KeyBufferHoldsFifteenAndSplitsExtendedKeys) {
  TestGame t;
  for (int i = 0; i < 20; ++i) PushKey(t.game, "a");
  EXPECT_EQ(t.game.Keys.size(), 15u);
  t.game.Keys.clear();
  PushKey(t.game, std::string("\0H", 2));
  EXPECT_EQ(WaitKey(t.game), std::string(1, '\0'));
  EXPECT_EQ(WaitKey(t.game), "H");
  EXPECT_EQ(PollKey(t.game), "");
}
