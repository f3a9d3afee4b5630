// The walking character's sprite: placing, drawing and erasing it over the tiles.
#include "game/character.h"

#include <algorithm>

#include "game/cell_geometry.h"
#include "platform/rounding.h"

namespace {

// Keeps the sprite on the screen.
void LimitSpritePosition(PlayState& play) {
  play.CharSpriteX = std::max(play.CharSpriteX, 1.0f);
  play.CharSpriteY = std::clamp(play.CharSpriteY, 1.0f, 178.0f);
}


}  // namespace

void PlaceCharacter(Game& game) {
  PlayState& play = game.Play;
  const auto step = static_cast<std::size_t>(std::clamp(RoundHalfEven(play.CharStep), 1, 30));
  play.CharSpriteX = play.CurveX[step] - 10 + static_cast<float>(CellLeft(RoundHalfEven(play.CharCellX)));
  play.CharSpriteY = play.CurveY[step] - 10 + static_cast<float>(CellTop(RoundHalfEven(play.CharCellY)));
  LimitSpritePosition(play);
  DrawCharacter(game);
  WaitForRetraceStart(game);
}

void DrawCharacter(Game& game) {
  const PlayState& play = game.Play;
  CaptureBlock(game, play.CharSpriteX - 1, play.CharSpriteY - 1, play.CharSpriteX + 20,
               play.CharSpriteY + 20, game.Sprites.CharacterBackground);
  PasteCharacter(game, RoundHalfEven(game.ChosenCharacter), play.CharSpriteX, play.CharSpriteY);
}

void EraseCharacter(Game& game) {
  WaitForRetraceStart(game);
  LimitSpritePosition(game.Play);
  PasteBlock(game, game.Play.CharSpriteX - 1, game.Play.CharSpriteY - 1,
             game.Sprites.CharacterBackground, PasteMode::Copy);
}

void PasteCharacter(Game& game, int k, float x, float y) {
  const auto index = static_cast<std::size_t>(std::clamp(k, 1, 10));
  PasteBlock(game, x, y, game.Sprites.CharacterMasks[index], PasteMode::And);
  PasteBlock(game, x, y, game.Sprites.CharacterSprites[index], PasteMode::Or);
}
