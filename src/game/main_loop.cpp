// Start-up, the main-menu loop, the play loop, and the polling loop of one play.
#include "game/main_loop.h"

#include "game/board.h"
#include "game/character.h"
#include "game/countdown_score.h"
#include "game/journey.h"
#include "game/sprite_loading.h"
#include "game/tables.h"
#include "gfx/vector_font.h"
#include "records/lose_screen.h"
#include "records/top_ten.h"
#include "records/win_screen.h"
#include "screens/game_setup.h"
#include "screens/info_screens.h"
#include "screens/main_menu.h"
#include "screens/title.h"

namespace {

// The order matters: EraseCursor restores the background at the cursor's present cell, so the
// position may change only afterwards. A step to 0 or 7 is left to DrawCursor, which wraps it.
void MoveCursor(Game& game, float dx, float dy) {
  EraseCursor(game);
  game.Play.CursorX += dx;
  game.Play.CursorY += dy;
  DrawCursor(game);
}

void HandlePlayKey(Game& game) {
  const std::string& key = game.KeyText;
  // Arrow keys arrive as two-character texts whose second character is H, P, K or M for up, down,
  // left and right.
  if (SecondCharacterIs(key, 'H')) MoveCursor(game, 0, -1);
  if (SecondCharacterIs(key, 'P')) MoveCursor(game, 0, 1);
  if (SecondCharacterIs(key, 'K')) MoveCursor(game, -1, 0);
  if (SecondCharacterIs(key, 'M')) MoveCursor(game, 1, 0);
  if (key == " ") ShiftTile(game);
  if (key == "\r") RotateTile(game);
  if (key == "X") game.Play.Countdown = 0;  // the walk starts at the next tenth-second tick
}

// The clock-driven actions; every comparison is strict and each action resets its own clock.
void RunTimedActions(Game& game) {
  PlayState& play = game.Play;
  const float now = ClockSeconds(game);
  // Countdown -1 selects the walk, so in one pass either the character steps or the seconds count
  // down.
  if (play.Countdown == -1) {
    if (ElapsedSeconds(now, play.StepClock) > 0.03f) StepCharacter(game);
  } else if (ElapsedSeconds(now, play.SecondClock) > 1.0f) {
    CountdownTick(game);
  }
  // The clock is read afresh because the step or tick above may have waited for retraces.
  if (ElapsedSeconds(ClockSeconds(game), play.BlinkClock) > 0.2f) BlinkExit(game);
  if (ElapsedSeconds(ClockSeconds(game), play.TenthClock) > 0.1f) TenthTick(game);
}

// A finished play leads back to the set-up; only a set-up result other than 1 returns to the main
// menu.
void RunPlays(Game& game) {
  while (true) {
    float result = 0;
    RunGameSetup(game, result);
    if (result != 1) return;
    StartPlay(game);
    if (PlayLoop(game) == -1) {
      ShowLoseScreen(game);
    } else {
      ShowWinScreen(game);
    }
  }
}

}  // namespace

// The tables must exist before LoadSprites, since it loads a tile set by its name in
// ScenarioPicture. Both load through the screen, which is why it is cleared before the title is
// drawn.
void StartUp(Game& game) {
  SelectGraphicsMode(game);
  SeedRandom(game, ClockSeconds(game));
  LoadVectorFont(game, "HAETTEN");
  InitTables(game);
  LoadSprites(game);
  ClearScreen(game);
  DrawTitleAndTopTen(game);
  NewBoard(game);
  BlindsWipe(game, 0);
  game.MenuChoice = 1;
}

void RunGame(Game& game) {
  StartUp(game);
  while (true) {
    float item = 0;
    // The item chosen last is passed back in on the next round.
    RunMainMenu(game, game.MenuChoice, item);
    game.MenuChoice = item;
    if (item == 1) RunPlays(game);
    if (item == 2) ShowAbout(game);
    if (item == 3) ShowHowToPlay(game);
    if (item == 4) ShowExitScreen(game);
  }
}

// LoadTileSet draws on the screen, so it precedes DrawPlayScreen.
void StartPlay(Game& game) {
  BlindsWipe(game, 0);
  LoadTileSet(game);
  NewBoard(game);
  DrawPlayScreen(game);
  PlayState& play = game.Play;
  play.Countdown = game.CountdownSetting;
  // This must follow BlindsWipe, which uses ScratchBlock too, and precede CountdownTick, which
  // pastes the block before each number.
  CaptureBlock(game, 8, 42, 28, 62, game.Sprites.ScratchBlock);  // the countdown's background
  TenthTick(game);
  const float now = ClockSeconds(game);
  play.StepClock = now;
  play.BlinkClock = now;
  play.TenthClock = now;
  play.SecondClock = now;
  // This takes one off at once: a setting of 10 first shows 9.
  CountdownTick(game);
  play.Outcome = static_cast<float>(EnterCell(game, 1, 1, 'l'));
  PlaceCharacter(game);
  DrawCursor(game);
}

int PlayLoopPass(Game& game) {
  // A result set by a step is reported on the next pass, before another key is read.
  if (game.Play.Outcome == -1) return -1;
  if (game.Play.Outcome == 1) return 1;
  game.KeyText = UpperCase(PollKey(game));
  HandlePlayKey(game);
  RunTimedActions(game);
  return 0;
}

int PlayLoop(Game& game) {
  while (true) {
    const int result = PlayLoopPass(game);
    if (result != 0) return result;
  }
}
