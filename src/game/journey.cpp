// The character's walk over the Board: entering cells, stepping along curves, and the score.
#include "game/journey.h"

#include "game/board.h"
#include "game/character.h"
#include "game/tables.h"
#include "platform/machine/rounding.h"

namespace {

bool OnBorder(float x, float y) { return x == 0 || x == 7 || y == 0 || y == 7; }

void RecordLastPoint(PlayState& play) {
  play.LastCharacterPointX = play.CharSpriteX + 10;
  play.LastCharacterPointY = play.CharSpriteY + 10;
}

}  // namespace

int EnterCell(Game& game, int x, int y, char side) {
  PlayState& play = game.play;
  play.CharStep = 1;
  play.CharCellX = static_cast<float>(x);
  play.CharCellY = static_cast<float>(y);
  const int code = game.board(x, y);
  const MoveCurve* curve = FindMoveCurve(game.tables, side, code);
  // Without a curve the character cannot go on; it keeps the previous cell's curve.
  if (curve == nullptr) return -1;
  play.CurveX = curve->X;
  play.CurveY = curve->Y;
  // Leaving by one side enters the neighbour through its opposite side.
  int dx = 0;
  int dy = 0;
  switch (curve->ExitSide) {
    case 'r': dx = 1; play.NextEntrySide = 'l'; break;
    case 'l': dx = -1; play.NextEntrySide = 'r'; break;
    case 'u': dy = -1; play.NextEntrySide = 'd'; break;
    default: dy = 1; play.NextEntrySide = 'u'; break;
  }
  play.NextCellX = static_cast<float>(x + dx);
  play.NextCellY = static_cast<float>(y + dy);
  if (code == 9 || code == 10) return 1;  // the exit: won, and it adds nothing
  play.Score += 10;
  return 0;
}

void StepCharacter(Game& game) {
  PlayState& play = game.play;
  play.StepClock = ClockSeconds(game);
  EraseCursor(game);
  EraseCharacter(game);
  play.CharStep += 1;
  if (play.CharStep > 30) {
    play.Outcome = static_cast<float>(EnterCell(game, RoundHalfEven(play.NextCellX),
                                                RoundHalfEven(play.NextCellY), play.NextEntrySide));
  }
  // A tile that leads off the play area ends the walk at its 24th point.
  if (play.CharStep > 23 && OnBorder(play.NextCellX, play.NextCellY)) {
    play.Outcome = -1;
    RecordLastPoint(play);
  }
  PlaceCharacter(game);
  if (play.CharStep == 29) RecordLastPoint(play);
  DrawCursor(game);
}
