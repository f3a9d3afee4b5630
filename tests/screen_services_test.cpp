// The screen services: pixels, lines, fills, blocks, viewport, keys, clock and retrace.
#include <gtest/gtest.h>

#include "platform/machine/fatal_error.h"
#include "gfx/palette.h"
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
