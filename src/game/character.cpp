// The walking character's sprite: placing, drawing and erasing it over the tiles.
#include "game/character.h"

#include <algorithm>

#include "game/board.h"
#include "platform/rounding.h"

namespace {

// Keeps the sprite on the screen.
void LimitSpritePosition(PlayState& play) {
  play.CharSpriteX = std::max(play.CharSpriteX, 1.0f);
  play.CharSpriteY = std::clamp(play.CharSpriteY, 1.0f, 178.0f);
}

std::size_t ChosenIndex(const Game& game) {
  return static_cast<std::size_t>(std::clamp(RoundHalfEven(game.ChosenCharacter), 1, 10));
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
  const std::size_t k = ChosenIndex(game);
  PasteBlock(game, play.CharSpriteX, play.CharSpriteY, game.Sprites.CharacterMasks[k],
             PasteMode::And);
  PasteBlock(game, play.CharSpriteX, play.CharSpriteY, game.Sprites.CharacterSprites[k],
             PasteMode::Or);
}

void EraseCharacter(Game& game) {
  WaitForRetraceStart(game);
  LimitSpritePosition(game.Play);
  PasteBlock(game, game.Play.CharSpriteX - 1, game.Play.CharSpriteY - 1,
             game.Sprites.CharacterBackground, PasteMode::Copy);
}
