// The walking character's sprite: placing, drawing and erasing it over the tiles.
#include "game/character.h"

#include <algorithm>

#include "game/cell_geometry.h"
#include "platform/machine/rounding.h"

namespace {

// Keeps the sprite on the screen.
void LimitSpritePosition(PlayState& play) {
  // The lower limits keep the 22 by 22 block taken from one pixel up and left of the sprite at 0
  // or above; the upper limit of 178 ends it at row 198.
  play.CharSpriteX = std::max(play.CharSpriteX, 1.0f);
  play.CharSpriteY = std::clamp(play.CharSpriteY, 1.0f, 178.0f);
}


}  // namespace

void PlaceCharacter(Game& game) {
  PlayState& play = game.play;
  // The curve arrays hold points 1 to 30, so the clamp keeps the unused entry 0 out.
  const auto step = static_cast<std::size_t>(std::clamp(RoundHalfEven(play.CharStep), 1, 30));
  // Taking 10 off puts the curve point at the middle of the 20 by 20 sprite: x 15 in column 1
  // gives 15 - 10 + 30 = 35.
  play.CharSpriteX = play.CurveX[step] - 10 + static_cast<float>(CellLeft(RoundHalfEven(play.CharCellX)));
  play.CharSpriteY = play.CurveY[step] - 10 + static_cast<float>(CellTop(RoundHalfEven(play.CharCellY)));
  LimitSpritePosition(play);
  DrawCharacter(game);
  WaitForRetraceStart(game);
}

void DrawCharacter(Game& game) {
  const PlayState& play = game.play;
  CaptureBlock(game, play.CharSpriteX - 1, play.CharSpriteY - 1, play.CharSpriteX + 20,
               play.CharSpriteY + 20, game.sprites.CharacterBackground);
  PasteCharacter(game, RoundHalfEven(game.ChosenCharacter), play.CharSpriteX, play.CharSpriteY);
}

void EraseCharacter(Game& game) {
  WaitForRetraceStart(game);
  // The position must still be that of the last DrawCharacter, or the kept background lands in the
  // wrong place.
  LimitSpritePosition(game.play);
  PasteBlock(game, game.play.CharSpriteX - 1, game.play.CharSpriteY - 1,
             game.sprites.CharacterBackground, PasteMode::Copy);
}

void PasteCharacter(Game& game, int k, float x, float y) {
  const auto index = static_cast<std::size_t>(std::clamp(k, 1, 10));
  PasteBlock(game, x, y, game.sprites.CharacterMasks[index], PasteMode::And);
  PasteBlock(game, x, y, game.sprites.CharacterSprites[index], PasteMode::Or);
}
