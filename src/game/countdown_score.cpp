// The countdown in its tab at the left edge and the bobbing, colour-cycling score.
#include "game/countdown_score.h"

#include <string>

#include "gfx/palette.h"
#include "gfx/vector_font.h"
#include "platform/machine/rounding.h"

namespace {

// A real as the game writes numbers: decimal digits without blanks, a minus sign when negative.
std::string NumberText(float value) { return std::to_string(RoundHalfEven(value)); }

}  // namespace

void TenthTick(Game& game) {
  game.play.TenthClock = ClockSeconds(game);
  DrawScore(game);
  if (game.play.Countdown == 0) {
    RetractCountdownTab(game);
    game.play.Countdown = -1;  // the walk begins
  }
}

void CountdownTick(Game& game) {
  PasteBlock(game, 8, 42, game.sprites.ScratchBlock, PasteMode::Copy);
  game.play.SecondClock = ClockSeconds(game);
  game.play.Countdown -= 1;
  const std::string text = NumberText(game.play.Countdown);
  game.text.TextBold = 1;
  SetTextColour(game, 1);
  DrawCentredText(game, 7, 48, text, 20);
  SetTextColour(game, 15);
  DrawCentredText(game, 6, 47, text, 20);
}

void RetractCountdownTab(Game& game) {
  SpriteBlock& scratch = game.sprites.ScratchBlock;
  CaptureBlock(game, 12, 41, 28, 71, scratch);
  for (int x = 12; x >= 0; x -= 3) {
    PasteBlock(game, x, 41, scratch, PasteMode::Copy);
    RetraceDelay(game, 0.01);
  }
  for (int i = 0; i < 4; ++i) {
    CaptureBlock(game, 4, 41, 21, 71, scratch);
    PasteBlock(game, 0, 41, scratch, PasteMode::Copy);
    RetraceDelay(game, 0.01);
  }
}

void DrawScore(Game& game) {
  PlayState& play = game.play;
  Tables& tables = game.tables;
  const std::string text = NumberText(play.Score);
  const int n = static_cast<int>(text.size());
  const int left = 265 - RoundHalfEven(7.0 * n / 2.0);
  SetTextColour(game, 14);
  game.text.TextBold = 1;
  play.ScoreColourPhase += 1;
  for (int i = 1; i <= n; ++i) {
    // The phase runs 0 to 39; a value below that starts the colours over as one past the end
    // does, so the entry below is never read from before the start of the colour text.
    if (play.ScoreColourPhase >= 40 || play.ScoreColourPhase < 0) play.ScoreColourPhase = 0;
    int k = i + RoundHalfEven(play.ScoreColourPhase);
    if (k > 40) k = 1;  // past the end the first colour, not a wrapped one
    const auto slot = static_cast<std::size_t>(i <= 10 ? i : 10);
    tables.ScoreWave[slot] += tables.ScoreWaveStep[slot];
    if (tables.ScoreWave[slot] > 2 || tables.ScoreWave[slot] < -2) {
      tables.ScoreWaveStep[slot] = -tables.ScoreWaveStep[slot];
    }
    const int x = 7 * i - 7 + left;
    const float y = 173 + tables.ScoreWave[slot];
    PasteBlock(game, x, 169, game.sprites.ScoreDigitBackground, PasteMode::Copy);
    SetTextColour(game, static_cast<unsigned char>(tables.ScoreColours[static_cast<std::size_t>(k - 1)]));
    SetTextPosition(game, x, y);
    DrawText(game, text.substr(static_cast<std::size_t>(i - 1), 1));
  }
}
