// One play: its start, the polling loop with the player's keys and the clock-driven actions.
#include "game/play.h"

#include "game/board.h"
#include "game/character.h"
#include "game/countdown_score.h"
#include "game/blinds_wipe.h"
#include "game/journey.h"
#include "game/sprite_loading.h"

namespace {

// CursorX and CursorY tell EraseCursor where to restore, so they change between the erasing and
// the drawing, never before.
void MoveCursor(Game& game, float dx, float dy) {
  EraseCursor(game);
  game.play.CursorX += dx;
  game.play.CursorY += dy;
  DrawCursor(game);
}

void HandlePlayKey(Game& game) {
  const std::string& key = game.KeyText;
  if (SecondCharacterIs(key, 'H')) MoveCursor(game, 0, -1);
  if (SecondCharacterIs(key, 'P')) MoveCursor(game, 0, 1);
  if (SecondCharacterIs(key, 'K')) MoveCursor(game, -1, 0);
  if (SecondCharacterIs(key, 'M')) MoveCursor(game, 1, 0);
  if (key == " ") ShiftTile(game);
  if (key == "\r") RotateTile(game);
  if (key == "X") game.play.Countdown = 0;  // the walk starts at the next tenth-second tick
}

// The clock-driven actions; every comparison is strict and each action resets its own clock.
void RunTimedActions(Game& game) {
  // When CountdownTick brings Countdown to 0, SecondClock has just been reset, so TenthTick
  // normally gets to retract the tab and set -1 before another second is due.
  PlayState& play = game.play;
  const float now = ClockSeconds(game);
  if (play.Countdown == -1) {
    if (ElapsedSeconds(now, play.StepClock) > 0.03f) StepCharacter(game);
  } else if (ElapsedSeconds(now, play.SecondClock) > 1.0f) {
    CountdownTick(game);
  }
  if (ElapsedSeconds(ClockSeconds(game), play.BlinkClock) > 0.2f) BlinkExit(game);
  if (ElapsedSeconds(ClockSeconds(game), play.TenthClock) > 0.1f) TenthTick(game);
}

}  // namespace

// The choices are stored first because LoadTileSet reads ChosenScenario and the countdown starts
// from CountdownSetting.
void StartPlay(Game& game, const PlaySetup& setup) {
  game.ChosenScenario = setup.ChosenScenario;
  game.ChosenCharacter = setup.ChosenCharacter;
  game.CountdownSetting = setup.CountdownSetting;
  BlindsWipe(game, 0);
  LoadTileSet(game);
  NewBoard(game);
  DrawPlayScreen(game);
  PlayState& play = game.play;
  play.Countdown = game.CountdownSetting;
  CaptureBlock(game, 8, 42, 28, 62, game.sprites.ScratchBlock);  // the countdown's background
  TenthTick(game);
  // One common time, taken after the slow drawing, keeps that drawing from counting towards the
  // first step, blink or tick.
  const float now = ClockSeconds(game);
  play.StepClock = now;
  play.BlinkClock = now;
  play.TenthClock = now;
  play.SecondClock = now;
  CountdownTick(game);
  // The start tile is scored like other tiles, so 10 points are added here; the score drawn above
  // does not show them until the next TenthTick.
  play.Outcome = static_cast<float>(EnterCell(game, 1, 1, 'l'));
  // The cursor goes on last, over the character; StepCharacter takes them off in the reverse
  // order.
  PlaceCharacter(game);
  DrawCursor(game);
}

int PlayLoopPass(Game& game) {
  if (game.play.Outcome == -1) return -1;
  if (game.play.Outcome == 1) return 1;
  game.KeyText = UpperCase(PollKey(game));
  HandlePlayKey(game);
  RunTimedActions(game);
  return 0;
}

// The loop does not sleep; the pace comes from the clock comparisons in RunTimedActions.
int PlayLoop(Game& game) {
  while (true) {
    const int result = PlayLoopPass(game);
    if (result != 0) return result;
  }
}
