// The program's flow: start-up, then the main menu, which leads to the round of plays (set-up,
// play, lose or win screen, set-up again) and to the information screens.
#include "flow/game_flow.h"

#include "game/blinds_wipe.h"
#include "game/board.h"
#include "game/play.h"
#include "game/shown_pictures.h"
#include "game/sprite_loading.h"
#include "game/tables.h"
#include "gfx/vector_font.h"
#include "scores/top_ten_store.h"
#include "screens/game_setup.h"
#include "screens/info_screens.h"
#include "screens/lose_screen.h"
#include "screens/main_menu.h"
#include "screens/title.h"
#include "screens/win_screen.h"

namespace {

// Set-up and play in turn until the set-up is left with ESC; a finished play returns to the
// set-up, not to the menu.
void RunPlays(Game& game) {
  while (const std::optional<PlaySetup> setup = RunGameSetup(game)) {
    StartPlay(game, *setup);
    if (PlayLoop(game) == -1) {
      ShowLoseScreen(game);
    } else {
      ShowWinScreen(game);
    }
  }
}

// The top ten of an earlier run, when one is kept, takes the placeholders' place.
void LoadKeptTopTen(Game& game) {
  if (game.KeptTopTen == nullptr) return;
  if (auto kept = game.KeptTopTen->Load()) game.topTen = *kept;
}

// Start-up's files and tables: the font, the tables, the kept top ten, the pictures and sprites.
// None of it reads the clock or the random numbers. The host runs between the longer steps (a
// browser's page stays responsive while the game's code is first compiled).
void LoadFilesAndTables(Game& game) {
  LoadVectorFont(game, "HAETTEN");
  LetHostRun(game);
  InitTables(game);
  LoadKeptTopTen(game);
  LetHostRun(game);
  CheckPictures(game);
  LetHostRun(game);
  LoadSprites(game);
  LetHostRun(game);
}

// The rest of start-up: the title and the top ten, and a first Board wiped in.
void ShowTheFirstBoard(Game& game) {
  ClearScreen(game);
  DrawTitleAndTopTen(game);
  LetHostRun(game);
  NewBoard(game);
  BlindsWipe(game, 0);
  game.MenuChoice = 1;
}

// The main menu, round after round.
[[noreturn]] void RunMenus(Game& game) {
  while (true) {
    float item = 0;
    RunMainMenu(game, game.MenuChoice, item);
    game.MenuChoice = item;
    if (item == 1) RunPlays(game);
    if (item == 2) ShowAbout(game);
    if (item == 3) ShowHowToPlay(game);
    if (item == 4) ShowExitScreen(game);
  }
}

}  // namespace

void StartUp(Game& game) {
  LetHostRun(game);
  SelectGraphicsMode(game);
  SeedRandom(game, ClockSeconds(game));
  LoadFilesAndTables(game);
  ShowTheFirstBoard(game);
}

void RunGame(Game& game) {
  StartUp(game);
  RunMenus(game);
}

void LoadAssets(Game& game) {
  SelectGraphicsMode(game);
  LoadFilesAndTables(game);
}

void RunGameAfterLoading(Game& game) {
  SeedRandom(game, ClockSeconds(game));
  ShowTheFirstBoard(game);
  RunMenus(game);
}
