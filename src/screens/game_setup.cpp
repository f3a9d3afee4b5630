// The game set-up: the scenario list with its custom entry, the character pick, the countdown
// slider and the ready screen.
#include "screens/game_setup.h"

#include <optional>
#include <string>
#include <utility>

#include "game/blinds_wipe.h"
#include "game/character.h"
#include "game/shown_pictures.h"
#include "gfx/draw_commands.h"
#include "gfx/palette.h"
#include "gfx/picture.h"
#include "gfx/scroll_bar.h"
#include "gfx/text_field.h"
#include "gfx/vector_font.h"
#include "platform/machine/rounding.h"
#include "screens/custom_scenario.h"
#include "screens/title_plate.h"

namespace {

// PollKey's result is compared whole with these two strings, while the cursor keys are told apart
// by their second character: H is up, P down, K left and M right.
constexpr char kEnter[] = "\r";
constexpr char kEscape[] = "\x1b";
// Shared by the scenario list and the countdown stage; both plot the pixel (25, 100) just before
// drawing it, so a change here alters both screens.
constexpr char kWhitePanel[] = "c0 r170 fr2f2d2f d50 gd2g2l2g l170 hl2h2u2h u50 eu2e2r2e bd1 p15,0";

// A value past one end comes out at the other end, not at an offset from it: with 1 to 4, both 0
// and -3 give 4, and 5 gives 1.
void Wrap(int& v, int low, int high) {
  if (v < low) v = high;
  if (v > high) v = low;
}

// The scenario stage's own blocks and cursor.
struct ScenarioList {
  int Column = 1;
  int Row = 1;
  SpriteBlock IconSlot{289};   // 17 by 17 of background at (0, 65)
  SpriteBlock FieldCover{240};  // 15 by 16 of background at (198, 24)
};

// Counts down the first column and then the second, so the result runs from 1 to 8: column 2, row
// 3 gives 8 - 4 + 3 = 7. ChooseScenario lays out the titles by the same formula, and the two must
// agree.
int ScenarioIndex(const ScenarioList& list) { return 4 * list.Column - 4 + list.Row; }

// Repaints all ten slots, from x = 28 to x = 172, so that icons left from a higher rating vanish.
// A rating of 3 puts icons at 28, 44 and 60 only. IconSlot must have been captured before.
void DrawDifficultyRow(Game& game, const ScenarioList& list, int k) {
  for (int m = 1; m <= 10; ++m) {
    const int x = 16 * m + 12;
    PasteBlock(game, x, 65, list.IconSlot, PasteMode::Copy);
    if (game.tables.ScenarioRating[static_cast<std::size_t>(k)] >= m) {
      // The mask goes on twice, first one pixel right and down, then at the icon's own place; the
      // Or comes last because a later And could cut into the icon.
      PasteBlock(game, x + 1, 66, game.sprites.DifficultyIconMask, PasteMode::And);
      PasteBlock(game, x, 65, game.sprites.DifficultyIconMask, PasteMode::And);
      PasteBlock(game, x, 65, game.sprites.DifficultyIcon, PasteMode::Or);
    }
  }
}

// Brings the position back into range before using it, then saves the background before the frame
// goes over it. ScratchBlock holds one background only, so an earlier frame has to be erased
// first.
void DrawScenarioCursor(Game& game, ScenarioList& list) {
  Wrap(list.Row, 1, 4);
  Wrap(list.Column, 1, 2);
  const int x = 80 * list.Column - 50;
  const int y = 13 * list.Row + 91;
  CaptureBlock(game, x, y, x + 120, y + 12, game.sprites.ScratchBlock);
  PlotPixel(game, x, y);
  DrawCommands(game, "c30 r80d12 c20 l80u12");
  DrawDifficultyRow(game, list, ScenarioIndex(list));
}

// Works out the same corner as DrawScenarioCursor, so the two formulas must change together, and
// the list must still hold the position the frame was drawn at.
void EraseScenarioCursor(Game& game, const ScenarioList& list) {
  PasteBlock(game, 80 * list.Column - 50, 13 * list.Row + 91, game.sprites.ScratchBlock,
             PasteMode::Copy);
}

void MoveScenarioCursor(Game& game, ScenarioList& list, int dColumn, int dRow) {
  // Erasing comes before the position changes; afterwards the old background would be pasted at
  // the new place. The new position may be out of range until DrawScenarioCursor wraps it.
  EraseScenarioCursor(game, list);
  list.Column += dColumn;
  list.Row += dRow;
  DrawScenarioCursor(game, list);
}

void RemoveNameField(Game& game, const ScenarioList& list) {
  // Five copies of the 15 pixel wide patch, at 121, 136, 151, 166 and 181, cover the strip from x
  // = 121 to 195.
  for (int x = 121; x <= 181; x += 15) PasteBlock(game, x, 24, list.FieldCover, PasteMode::Copy);
}

// Tells the player why a typed name was refused, then clears the message again.
void ShowRefusal(Game& game, const ScenarioList& list, const std::string& message) {
  game.text.TextBold = 1;
  SetTextColour(game, 15);
  DrawShadowText(game, 123, 29, message, 0);
  RetraceDelay(game, 1.0);
  RemoveNameField(game, list);
}

// The hidden custom entry: returns the accepted index kCustomScenario, or 0 to stay in the list.
int EnterCustomScenario(Game& game, ScenarioList& list) {
  game.text.TextBold = 0;
  // Taken before the field is drawn, since RemoveNameField rebuilds the strip from this patch.
  CaptureBlock(game, 198, 24, 212, 39, list.FieldCover);
  float width = -1;
  float count = 8;
  DrawFieldFrame(game, 121, 26, width, count, 201);
  game.EditText.clear();
  std::string name = TextField(game, 121, 26, width, count, 218);
  RemoveNameField(game, list);
  // For a name of blanks only, the search gives npos and the erase empties the name, which then
  // counts as no entry. Blanks at the end stay and make CheckCustomPicture answer BAD NAME.
  name.erase(0, name.find_first_not_of(' '));
  if (name.empty() || name == kEscape || name == kEnter) return 0;
  CustomPictureCheck check = CheckCustomPicture(name);
  if (!check.Refusal.empty()) {
    ShowRefusal(game, list, check.Refusal);
    return 0;
  }
  // The custom entry is filled in only after the check has passed, so a refused name leaves an
  // earlier accepted one untouched.
  game.tables.ScenarioTitle[kCustomScenario] = "[" + name + "]";
  game.tables.ScenarioPicture[kCustomScenario] = name;
  game.CustomPicture = std::move(check.Picture);
  return kCustomScenario;
}

// The accepted scenario, or nothing on ESC.
std::optional<float> ChooseScenario(Game& game) {
  BlindsWipe(game, 0);
  DrawPicture(game, kSetUpBanner, 10, 2);
  DrawTitlePlate(game, 12, 25, "SELECT SCENARIO", 100);
  PlotPixel(game, 25, 100);
  DrawCommands(game, kWhitePanel);
  game.text.TextBold = 1;
  SetTextColour(game, 38);
  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= 4; ++i) {
      DrawShadowText(game, 80 * j - 40, 13 * i + 94,
                     game.tables.ScenarioTitle[static_cast<std::size_t>(4 * j - 4 + i)], 30);
    }
  }
  SetTextColour(game, 15);
  game.text.TextBold = 1;
  DrawShadowText(game, 20, 50, "Difficulty", 0);
  ScenarioList list;
  // Has to precede the first DrawScenarioCursor, whose difficulty row pastes this block. Both
  // corners count: 0 to 16 by 65 to 81 is 17 by 17, or 289 pixels.
  CaptureBlock(game, 0, 65, 16, 81, list.IconSlot);
  DrawScenarioCursor(game, list);
  // 0 can stand for "nothing accepted yet" because list indexes start at 1; a refused or abandoned
  // custom name also gives 0 and keeps the loop going.
  int accepted = 0;
  while (accepted == 0) {
    const std::string key = UpperCase(PollKey(game));
    if (SecondCharacterIs(key, 'H')) MoveScenarioCursor(game, list, 0, -1);
    if (SecondCharacterIs(key, 'P')) MoveScenarioCursor(game, list, 0, 1);
    if (SecondCharacterIs(key, 'K')) MoveScenarioCursor(game, list, -1, 0);
    if (SecondCharacterIs(key, 'M')) MoveScenarioCursor(game, list, 1, 0);
    if (key.find('X') != std::string::npos) accepted = EnterCustomScenario(game, list);
    if (key == kEnter) accepted = ScenarioIndex(list);
    if (key == kEscape) return std::nullopt;
  }
  BlindsWipe(game, 50);
  game.ChosenScenario = static_cast<float>(accepted);
  game.text.TextBold = 1;
  SetTextColour(game, 14);
  DrawShadowText(game, 117, 29, game.tables.ScenarioTitle[static_cast<std::size_t>(accepted)], 0);
  return game.ChosenScenario;
}

// The picked character, or nothing on ESC.
std::optional<float> ChooseCharacter(Game& game) {
  DrawTitlePlate(game, 12, 45, "PICK CHARACTER", 100);
  for (int i = 1; i <= 2; ++i) {
    for (int m = 1; m <= 5; ++m) {
      // Only the masks are drawn for the ten places; the character under the cursor is pasted in
      // full by drawCursor, one pixel up and left of its mask.
      PasteBlock(game, 35 * m - 4, 30 * i + 46,
                 game.sprites.CharacterMasks[static_cast<std::size_t>(5 * i - 5 + m)],
                 PasteMode::And);
    }
  }
  int column = 1;
  int row = 1;
  auto drawCursor = [&] {
    Wrap(row, 1, 2);
    Wrap(column, 1, 5);
    const int x = 35 * column - 5;
    const int y = 30 * row + 45;
    // Saves two pixels more than the character's corner on the left and top. move pastes it back
    // at that same corner: for column 2, row 1 the character is at (65, 75) and the block at (63,
    // 73).
    CaptureBlock(game, x - 2, y - 2, x + 21, y + 21, game.sprites.ScratchBlock);
    PasteCharacter(game, 5 * row - 5 + column, x, y);
  };
  auto move = [&](int dColumn, int dRow) {
    PasteBlock(game, 35 * column - 7, 30 * row + 43, game.sprites.ScratchBlock, PasteMode::Copy);
    column += dColumn;
    row += dRow;
    drawCursor();
  };
  drawCursor();
  while (true) {
    const std::string key = UpperCase(PollKey(game));
    if (SecondCharacterIs(key, 'H')) move(0, -1);
    if (SecondCharacterIs(key, 'P')) move(0, 1);
    if (SecondCharacterIs(key, 'K')) move(-1, 0);
    if (SecondCharacterIs(key, 'M')) move(1, 0);
    if (key == kEnter) break;
    if (key == kEscape) return std::nullopt;
  }
  const int k = 5 * row - 5 + column;
  BlindsWipe(game, 70);
  game.ChosenCharacter = static_cast<float>(k);
  PasteBlock(game, 118, 42, game.sprites.CharacterMasks[static_cast<std::size_t>(k)], PasteMode::And);
  PasteCharacter(game, k, 117, 41);
  return game.ChosenCharacter;
}

std::string SecondsText(float n) { return std::to_string(RoundHalfEven(n)) + " Seconds"; }

// Holds n within 5 to 30 and writes the limit back to the caller. At a limit it returns without
// drawing, which works because n moves by 1 and the limit is already on screen: 31 becomes 30,
// still shown. A starting value outside the range would not be drawn.
void ShowSeconds(Game& game, float& n) {
  if (n < 5) {
    n = 5;
    return;
  }
  if (n > 30) {
    n = 30;
    return;
  }
  DrawSliderThumb(game, 30, 120, 160, 43, 45, 5, 30, n);
  // Blanks the old text first; the new one is then drawn twice, the second time one pixel up and
  // left in another colour, leaving the first as its shadow.
  DrawLine(game, 30, 103, 190, 118, 15, LineKind::FilledBox);
  game.text.TextBold = 1;
  SetTextColour(game, 29);
  DrawCentredText(game, 41, 108, SecondsText(n), 130);
  SetTextColour(game, 34);
  DrawCentredText(game, 40, 107, SecondsText(n), 130);
}

// The seconds set on the slider, or nothing on ESC.
std::optional<float> ChooseCountdown(Game& game) {
  DrawTitlePlate(game, 12, 65, "SET COUNTER", 100);
  float n = 10;
  PlotPixel(game, 25, 100);
  DrawCommands(game, kWhitePanel);
  DrawScrollBar(game, 30, 120, 160, 43);
  game.text.TextBold = 0;
  SetTextColour(game, 12);
  SetTextPosition(game, 30, 138);
  DrawText(game, "Number of seconds before your");
  SetTextPosition(game, 30, 150);
  DrawText(game, "character move into the map");
  ShowSeconds(game, n);
  while (true) {
    const std::string key = UpperCase(PollKey(game));
    if (SecondCharacterIs(key, 'K')) {
      n -= 1;
      ShowSeconds(game, n);
    }
    if (SecondCharacterIs(key, 'M')) {
      n += 1;
      ShowSeconds(game, n);
    }
    // ShowSeconds has run after each change, so the result lies within 5 to 30.
    if (key == kEnter) return n;
    if (key == kEscape) return std::nullopt;
  }
}

// Stores the countdown and waits for ENTER (true, start) or ESC (false).
bool ReadyScreen(Game& game, float n) {
  BlindsWipe(game, 90);
  // Stored before the player answers, so ESC on this screen leaves the new setting in place.
  game.CountdownSetting = n;
  game.text.TextBold = 1;
  SetTextColour(game, 14);
  DrawShadowText(game, 117, 69, SecondsText(n), 0);
  DrawPicture(game, kReadyPicture, 50, 90);
  SetTextColour(game, 15);
  game.text.TextBold = 1;
  DrawShadowText(game, 53, 150, "Press ENTER to Start", 0);
  while (true) {
    const std::string key = PollKey(game);
    if (key == kEnter) return true;
    if (key == kEscape) return false;
  }
}

}  // namespace

// Runs the four stages in order, and ESC in one of them ends the whole set-up instead of going
// back a stage; only in the custom name field does it return to the list. Choices already written
// to game stay there even when nothing is returned.
std::optional<PlaySetup> RunGameSetup(Game& game) {
  const std::optional<float> scenario = ChooseScenario(game);
  if (!scenario) return std::nullopt;
  const std::optional<float> character = ChooseCharacter(game);
  if (!character) return std::nullopt;
  const std::optional<float> seconds = ChooseCountdown(game);
  if (!seconds || !ReadyScreen(game, *seconds)) return std::nullopt;
  return PlaySetup{*scenario, *character, *seconds};
}
