// Cutting the sprites from the sprite sheet and a scenario's tiles from its picture, through the
// screen: the image is drawn, then fixed rectangles are captured.
#include "game/sprite_loading.h"

#include <string>

#include "gfx/bitmap.h"
#include "gfx/picture.h"
#include "platform/machine/fatal_error.h"
#include "platform/machine/rounding.h"

namespace {

// The block of width x height pixels with its top left at (left, top).
void Capture(Game& game, int left, int top, int width, int height, SpriteBlock& block) {
  // CaptureBlock takes inclusive corners, hence the minus 1: 20 by 20 at (10, 10) reads 10 to 29
  // each way, 400 pixels, the full capacity of a character block.
  CaptureBlock(game, left, top, left + width - 1, top + height - 1, block);
}

}  // namespace

void LoadSprites(Game& game) {
  float sheetX = 10;
  float sheetY = 10;
  ShowBitmap(game, "pic/pic.bmp", sheetX, sheetY);
  Sprites& sprites = game.sprites;
  for (std::size_t i = 1; i <= 10; ++i) {
    // Character i starts at x 20 * i - 10, so 1 is cut at 10 and 10 at 190; its mask lies 20 rows
    // lower.
    Capture(game, 20 * static_cast<int>(i) - 10, 10, 20, 20, sprites.CharacterSprites[i]);
  }
  for (std::size_t i = 1; i <= 10; ++i) {
    Capture(game, 20 * static_cast<int>(i) - 10, 30, 20, 20, sprites.CharacterMasks[i]);
  }
  Capture(game, 10, 50, 30, 30, sprites.CursorImage);
  Capture(game, 40, 50, 30, 30, sprites.CursorMask);
  Capture(game, 70, 50, 30, 30, sprites.LossImage[1]);
  Capture(game, 100, 50, 30, 30, sprites.LossMask[1]);
  Capture(game, 130, 50, 30, 30, sprites.LossImage[2]);
  Capture(game, 160, 50, 30, 30, sprites.LossMask[2]);
  Capture(game, 190, 50, 15, 15, sprites.DifficultyIcon);
  Capture(game, 190, 65, 15, 15, sprites.DifficultyIconMask);
  // These pastes land on the sheet's character rows, so they must follow the captures above. AND
  // goes first because OR can only add bits to what the mask leaves.
  PasteBlock(game, 21, 10, sprites.DifficultyIconMask, PasteMode::And);
  PasteBlock(game, 21, 10, sprites.DifficultyIcon, PasteMode::Or);
  PasteBlock(game, 50, 10, sprites.CursorMask, PasteMode::And);
  PasteBlock(game, 50, 10, sprites.CursorImage, PasteMode::Or);
  // LoadTileSet takes its scenario from this field, so it must be set before the call.
  game.ChosenScenario = 4;
  LoadTileSet(game);
}

void LoadTileSet(Game& game) {
  const int scenario = RoundHalfEven(game.ChosenScenario);
  // Entry 0 is unused and the list has 13 entries, so 1 to 12 pass; the check comes before
  // anything is drawn or indexed.
  if (scenario < 1 || scenario >= static_cast<int>(game.tables.ScenarioPicture.size())) {
    throw FatalError("scenario " + std::to_string(scenario) + " is not in the tile-set list");
  }
  DrawLine(game, 40, 30, 200, 160, 15, LineKind::FilledBox);
  DrawLine(game, 40, 30, 200, 160, 0, LineKind::Box);
  if (scenario == kCustomScenario && game.CustomPicture) {
    // Drawing from a copy leaves the kept picture unchanged for the next load.
    TextFile picture = *game.CustomPicture;
    DrawPictureFile(game, picture, 45, 35);
  } else {
    DrawPicture(game, "pic/" + game.tables.ScenarioPicture[static_cast<std::size_t>(scenario)],
                45, 35);
  }
  Sprites& sprites = game.sprites;
  // The index is the Board code that DrawTile looks up, five to a row: code 7 is k = 2 in the
  // second row, cut at (105, 65).
  for (int k = 0; k <= 4; ++k) {
    Capture(game, 45 + 30 * k, 35, 30, 30, sprites.TileImages[static_cast<std::size_t>(k)]);
  }
  for (int k = 0; k <= 4; ++k) {
    Capture(game, 45 + 30 * k, 65, 30, 30, sprites.TileImages[static_cast<std::size_t>(k + 5)]);
  }
  for (int k = 0; k <= 2; ++k) {
    Capture(game, 45 + 30 * k, 95, 30, 30, sprites.TileImages[static_cast<std::size_t>(k + 10)]);
  }
  Capture(game, 165, 125, 20, 30, sprites.StartMarkerImage);
}
