// The character sprite: placing within the screen limits and erasing without a trace.
#include <gtest/gtest.h>

#include "game/board.h"
#include "game/character.h"
#include "game/journey.h"
#include "play_fixture.h"

TEST(Character, EraseRestoresTheScreenExactlyRimIncluded) {
  PlayFixture f;
  NewBoard(f.game);
  DrawPlayScreen(f.game);
  EnterCell(f.game, 1, 1, 'l');
  for (int step : {1, 15, 30}) {
    const auto before = f.game.Frame;
    f.game.play.CharStep = static_cast<float>(step);
    PlaceCharacter(f.game);
    EXPECT_NE(f.game.Frame, before);
    EraseCharacter(f.game);
    EXPECT_EQ(f.game.Frame, before) << step;
    EraseCharacter(f.game);  // a second erase pastes the same pixels again
    EXPECT_EQ(f.game.Frame, before) << step;
  }
}

TEST(Character, SpriteStaysOnTheScreen) {
  const struct { float cellX, cellY, curveX, curveY, wantX, wantY; } cases[] = {
      {0, 0, 2, 2, 1, 1},      // left and top limits
      {1, 6, 15, 30, 35, 178},  // bottom limit
      {3, 3, 15, 15, 95, 75},   // no limit needed
  };
  for (const auto& c : cases) {
    PlayFixture f;
    f.game.play.CharCellX = c.cellX;
    f.game.play.CharCellY = c.cellY;
    f.game.play.CharStep = 1;
    f.game.play.CurveX[1] = c.curveX;
    f.game.play.CurveY[1] = c.curveY;
    PlaceCharacter(f.game);
    EXPECT_EQ(f.game.play.CharSpriteX, c.wantX);
    EXPECT_EQ(f.game.play.CharSpriteY, c.wantY);
    EXPECT_EQ(PixelAt(f.game, static_cast<int>(c.wantX) + 5, static_cast<int>(c.wantY) + 5), 7);
  }
}
