// The walk: curves chosen on entry, the score of 10 a tile, and every way a walk ends.
#include <gtest/gtest.h>

#include "game/board.h"
#include "game/cell_geometry.h"
#include "game/character.h"
#include "game/journey.h"
#include "game/tables.h"
#include "play_fixture.h"

namespace {

// Starts the walk on the start tile as a play does, then steps until the play has a result.
int Walk(PlayFixture& f, int* steps = nullptr) {
  DrawPlayScreen(f.game);
  f.game.play.Score = 0;
  f.game.play.Outcome = static_cast<float>(EnterCell(f.game, 1, 1, 'l'));
  PlaceCharacter(f.game);
  DrawCursor(f.game);
  int n = 0;
  while (f.game.play.Outcome == 0 && n < 10000) {
    StepCharacter(f.game);
    ++n;
  }
  if (steps != nullptr) *steps = n;
  return static_cast<int>(f.game.play.Outcome);
}

}  // namespace

TEST(Journey, EnteringACellFollowsItsCurveOrStops) {
  const struct { char side; int code; int result; float nextX, nextY; char nextSide; } cases[] = {
      {'l', 1, 0, 4, 3, 'l'},  {'l', 3, 0, 4, 3, 'l'},  {'l', 5, 0, 3, 4, 'u'},
      {'l', 7, 0, 3, 2, 'd'},  {'r', 1, 0, 2, 3, 'r'},  {'r', 4, 0, 3, 4, 'u'},
      {'r', 6, 0, 3, 2, 'd'},  {'u', 2, 0, 3, 4, 'u'},  {'u', 6, 0, 4, 3, 'l'},
      {'u', 7, 0, 2, 3, 'r'},  {'d', 2, 0, 3, 2, 'd'},  {'d', 4, 0, 4, 3, 'l'},
      {'d', 5, 0, 2, 3, 'r'},  {'l', 9, 1, 4, 3, 'l'},  {'d', 10, 1, 3, 2, 'd'},
      {'l', 0, -1, 0, 0, '?'}, {'l', 11, -1, 0, 0, '?'}, {'l', 2, -1, 0, 0, '?'},
      {'u', 1, -1, 0, 0, '?'}, {'l', 4, -1, 0, 0, '?'}, {'r', 5, -1, 0, 0, '?'},
  };
  for (const auto& c : cases) {
    PlayFixture f;
    f.game.board(3, 3) = c.code;
    f.game.play.NextCellX = 0;
    f.game.play.NextCellY = 0;
    f.game.play.NextEntrySide = '?';
    f.game.play.Score = 20;
    const int result = EnterCell(f.game, 3, 3, c.side);
    EXPECT_EQ(result, c.result) << c.side << c.code;
    EXPECT_EQ(f.game.play.NextCellX, c.nextX) << c.side << c.code;
    EXPECT_EQ(f.game.play.NextCellY, c.nextY) << c.side << c.code;
    EXPECT_EQ(f.game.play.NextEntrySide, c.nextSide) << c.side << c.code;
    EXPECT_EQ(f.game.play.Score, result == 0 ? 30 : 20) << c.side << c.code;
    EXPECT_EQ(f.game.play.CharStep, 1);
  }
}

TEST(Journey, ARouteOfNTilesScoresTenEachAndWins) {
  PlayFixture f;
  // Start, four straights, a bend down and two straights down: 8 tiles before the exit.
  f.SetBoard({{1, 1, 1, 1, 1, 5}, {2, 2, 2, 2, 0, 2}, {2, 2, 2, 2, 2, 2},
              {2, 2, 2, 2, 2, 9}, {2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2}});
  int steps = 0;
  EXPECT_EQ(Walk(f, &steps), 1);
  EXPECT_EQ(f.game.play.Score, 80);
  EXPECT_EQ(steps, 8 * 30);  // 30 steps a tile; the last one enters the exit
  EXPECT_EQ(f.game.play.CharCellX, 6);
  EXPECT_EQ(f.game.play.CharCellY, 4);
}

TEST(Journey, TheExitWinsFromEverySide) {
  const struct { const char* name; int rows[6][6]; } cases[] = {
      {"from the left", {{1, 1, 1, 9, 2, 2}, {2, 2, 0, 2, 2, 2}, {2, 2, 2, 2, 2, 2},
                         {2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2}}},
      {"from the top", {{1, 1, 1, 5, 2, 2}, {2, 2, 0, 9, 2, 2}, {2, 2, 2, 2, 2, 2},
                        {2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2}}},
      {"from below", {{1, 5, 1, 1, 2, 2}, {2, 2, 0, 9, 2, 2}, {2, 6, 1, 7, 2, 2},
                      {2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2}}},
      {"from the right", {{1, 1, 1, 1, 5, 2}, {2, 2, 0, 9, 7, 2}, {2, 2, 2, 2, 2, 2},
                          {2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2}}},
  };
  for (const auto& c : cases) {
    PlayFixture f;
    f.SetBoard(c.rows);
    EXPECT_EQ(Walk(f), 1) << c.name;
  }
}

TEST(Journey, LosesAtTheEndOfATileWithoutAConnection) {
  PlayFixture f;
  f.SetBoard({{1, 1, 0, 2, 2, 2}, {2, 2, 2, 2, 2, 9}, {2, 2, 2, 2, 2, 2},
              {2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2}});
  int steps = 0;
  EXPECT_EQ(Walk(f, &steps), -1);
  EXPECT_EQ(steps, 2 * 30);  // the whole of the start tile and of the second tile
  EXPECT_EQ(f.game.play.Score, 20);
  EXPECT_EQ(f.game.play.CharCellX, 3);
  // The point recorded is the centre of the sprite at point 29 of the last tile crossed.
  EXPECT_EQ(f.game.play.LastCharacterPointX, CellLeft(2) + 29);
  EXPECT_EQ(f.game.play.LastCharacterPointY, CellTop(1) + 15);
}

TEST(Journey, LosesAtTheTwentyFourthPointOfATileLeadingOffTheBoard) {
  PlayFixture f;
  // A bend down instead of the start straight, then down the first column to row 6, whose
  // straight leads off the bottom.
  f.SetBoard({{5, 1, 1, 1, 1, 2}, {2, 2, 0, 2, 2, 2}, {2, 2, 2, 2, 2, 2},
              {2, 2, 2, 2, 2, 9}, {2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2}});
  int steps = 0;
  EXPECT_EQ(Walk(f, &steps), -1);
  EXPECT_EQ(f.game.play.CharCellY, 6);
  EXPECT_EQ(f.game.play.CharStep, 24);
  EXPECT_EQ(steps, 5 * 30 + 23);
  EXPECT_EQ(f.game.play.Score, 60);
}

TEST(Journey, ATileTurnedAheadOfTheCharacterChangesTheRoute) {
  PlayFixture f;
  f.SetBoard({{1, 2, 1, 9, 2, 2}, {2, 2, 0, 2, 2, 2}, {2, 2, 2, 2, 2, 2},
              {2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2}});
  DrawPlayScreen(f.game);
  f.game.play.Outcome = static_cast<float>(EnterCell(f.game, 1, 1, 'l'));
  PlaceCharacter(f.game);
  f.game.play.CursorX = 2;
  f.game.play.CursorY = 1;
  DrawCursor(f.game);
  RotateTile(f.game);  // the vertical straight ahead becomes a horizontal one
  while (f.game.play.Outcome == 0) StepCharacter(f.game);
  EXPECT_EQ(f.game.play.Outcome, 1);
  EXPECT_EQ(f.game.play.Score, 30);
}

TEST(Journey, EveryCurvePointLiesInsideItsCell) {
  PlayFixture f;
  for (char side : {'l', 'r', 'u', 'd'}) {
    for (int code = 0; code <= 20; ++code) {
      const MoveCurve* curve = FindMoveCurve(f.game.tables, side, code);
      if (curve == nullptr) continue;
      for (int i = 1; i <= 30; ++i) {
        EXPECT_GE(curve->X[static_cast<std::size_t>(i)], 1) << side << code << i;
        EXPECT_LE(curve->X[static_cast<std::size_t>(i)], 30) << side << code << i;
        EXPECT_GE(curve->Y[static_cast<std::size_t>(i)], 1) << side << code << i;
        EXPECT_LE(curve->Y[static_cast<std::size_t>(i)], 30) << side << code << i;
      }
    }
  }
}
