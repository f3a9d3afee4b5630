// The countdown tab and the score display.
#include <gtest/gtest.h>

#include "game/board.h"
#include "game/countdown_score.h"
#include "play_fixture.h"

namespace {

// A digit background of its own colour shows where each digit cell was pasted.
void MarkDigitBackground(Game& game) {
  SpriteBlock& block = game.sprites.ScoreDigitBackground;
  block.Width = 7;
  block.Height = 16;
  block.Pixels.assign(112, 222);
}

// The bottom row of the digit cells, below where any digit is drawn.
int FirstMarkedColumn(const Game& game) {
  for (int x = 0; x < kScreenWidth; ++x) {
    if (PixelAt(game, x, 184) == 222) return x;
  }
  return -1;
}

}  // namespace

TEST(CountdownScore, ScoreIsCentredOnX265) {
  const struct { float score; int left; } cases[] = {{0, 261}, {10, 258}, {100, 255}};
  for (const auto& c : cases) {
    PlayFixture f;
    MarkDigitBackground(f.game);
    f.game.play.Score = c.score;
    DrawScore(f.game);
    EXPECT_EQ(FirstMarkedColumn(f.game), c.left) << c.score;
  }
}

TEST(CountdownScore, DigitsBobAndTheWaveIsKeptFromPlayToPlay) {
  PlayFixture f;
  MarkDigitBackground(f.game);
  f.game.play.Score = 10;
  Tables& tables = f.game.tables;
  std::vector<float> firstDigit;
  for (int tick = 0; tick < 24; ++tick) {
    DrawScore(f.game);
    firstDigit.push_back(tables.ScoreWave[1]);
  }
  // From -2 stepping -1: -3, then back up to 3 and down again, a period of 12 ticks.
  EXPECT_EQ(firstDigit[0], -3);
  EXPECT_EQ(firstDigit[6], 3);
  EXPECT_EQ(firstDigit[12], -3);
  for (float v : firstDigit) {
    EXPECT_GE(v, -3);
    EXPECT_LE(v, 3);
  }
  const float kept = tables.ScoreWave[1];
  NewBoard(f.game);
  EXPECT_EQ(tables.ScoreWave[1], kept);
  EXPECT_EQ(f.game.play.ScoreColourPhase, 1);
}

TEST(CountdownScore, ColoursRunAcrossTheDigitsAndTakeTheFirstPastTheEnd) {
  PlayFixture f;
  MarkDigitBackground(f.game);
  f.game.play.Score = 100;
  f.game.play.ScoreColourPhase = 38;  // becomes 39: digit 1 takes entry 40, digits 2 and 3 entry 1
  DrawScore(f.game);
  EXPECT_EQ(f.game.play.ScoreColourPhase, 39);
  EXPECT_EQ(f.game.text.TextColour, static_cast<float>(f.game.tables.ScoreColours[0]));
  f.game.play.ScoreColourPhase = 39;  // becomes 40, then 0 at the first digit
  DrawScore(f.game);
  EXPECT_EQ(f.game.play.ScoreColourPhase, 0);
  EXPECT_EQ(f.game.text.TextColour, static_cast<float>(f.game.tables.ScoreColours[2]));
}

TEST(CountdownScore, CountdownFallsFromTheSettingAndTheTabSlidesAway) {
  PlayFixture f;
  NewBoard(f.game);
  DrawPlayScreen(f.game);
  CaptureBlock(f.game, 8, 42, 28, 62, f.game.sprites.ScratchBlock);
  f.game.play.Countdown = 5;
  for (float expected : {4.0f, 3.0f, 2.0f, 1.0f, 0.0f}) {
    CountdownTick(f.game);
    EXPECT_EQ(f.game.play.Countdown, expected);
  }
  EXPECT_EQ(PixelAt(f.game, 20, 55), 32);  // the tab's face before it slides
  TenthTick(f.game);
  EXPECT_EQ(f.game.play.Countdown, -1);
  // The tab's right end has moved 12 pixels left, then its content four times 4 more.
  EXPECT_EQ(PixelAt(f.game, 20, 55), 0);
}

TEST(CountdownScore, AColourPhaseOutsideItsRangeStartsTheColoursOver) {
  // The phase is a real meant to hold 0 to 39; below that the colour entry would lie before
  // the start of the colour text.
  for (float phase : {-5.0f, -1.6f, -100.0f}) {
    PlayFixture f;
    MarkDigitBackground(f.game);
    f.game.play.Score = 10;
    f.game.play.ScoreColourPhase = phase;
    DrawScore(f.game);
    EXPECT_EQ(f.game.play.ScoreColourPhase, 0) << phase;
    // Digit 2 takes entry 2 of the colours once the phase is back at 0.
    EXPECT_EQ(f.game.text.TextColour, static_cast<float>(f.game.tables.ScoreColours[1])) << phase;
  }
}
