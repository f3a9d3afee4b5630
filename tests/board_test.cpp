// The Board: dealing, the play screen, the cursor and the two moves, and their invariants.
#include <gtest/gtest.h>

#include <map>

#include "game/board.h"
#include "game/cell_geometry.h"
#include "game/character.h"
#include "game/journey.h"
#include "board_invariants.h"
#include "play_fixture.h"

namespace {

// Samples 3 pixels in from the cell's corner, a spot the cursor leaves free, so the tile can be
// read while the cursor stands on it. The fixture's tiles are painted in colour 100 + code, which
// lets a pixel tell the code drawn there.
int TileColourAt(const Game& game, int x, int y) {
  return PixelAt(game, CellLeft(x) + 3, CellTop(y) + 3);
}

// Each inner list is one row, so board(x, y) is kFixedBoard[y - 1][x - 1]. The tests lean on these
// places: the empty cell (code 0) at (2, 3), the exit (9) at (4, 4), a blocker (11) at (2, 2), and
// (5, 5) with no empty neighbour. Moving any of them changes what the refused moves and the shift
// test prove.
constexpr int kFixedBoard[6][6] = {{1, 2, 4, 5, 6, 7},  {3, 11, 2, 1, 1, 2},
                                   {4, 0, 5, 6, 7, 3},  {2, 2, 2, 9, 1, 1},
                                   {11, 4, 5, 6, 7, 1}, {1, 1, 1, 1, 1, 1}};

}  // namespace

TEST(Board, NewBoardDealsStartEmptyAndExitOverManySeeds) {
  PlayFixture f;
  std::map<int, int> counts;
  const int deals = 3000;
  for (int i = 0; i < deals; ++i) {
    f.backend.Wait(f.game, f.backend.Now() + 0.06, false);  // a new clock tick, a new seed
    NewBoard(f.game);
    ExpectBoardInvariants(f.game);
    EXPECT_EQ(f.game.board(1, 1), 1);
    EXPECT_EQ(f.game.board(3, 3), 0);
    // The exit has to lie outside the 3x3 corner block that holds the start and the empty cell, so
    // at least one of its coordinates is 4 or more.
    EXPECT_FALSE(f.game.play.ExitX < 4 && f.game.play.ExitY < 4);
    for (int x = 1; x <= 6; ++x) {
      for (int y = 1; y <= 6; ++y) {
        // The start, the empty cell and the exit are set by rule, not drawn by chance, and would
        // distort the shares. That leaves 33 cells a deal, or 99000 over the 3000 deals.
        if ((x == 1 && y == 1) || (x == 3 && y == 3) || f.game.board(x, y) == 9) continue;
        ++counts[f.game.board(x, y)];
      }
    }
    EXPECT_EQ(f.game.play.CursorX, 3);
    EXPECT_EQ(f.game.play.Score, 0);
    EXPECT_EQ(f.game.play.ScoreColourPhase, 1);
  }
  double total = 0;
  for (const auto& [code, n] : counts) total += n;
  // Codes 1 and 11 come with 1/14 each, 2 to 7 with 1/7 each; nothing else.
  for (const auto& [code, n] : counts) {
    const double expected = (code == 1 || code == 11) ? 1.0 / 14 : 1.0 / 7;
    // With 99000 samples, a share of 1/7 has a standard deviation of about 0.001, so a margin of
    // 0.01 does not fail by bad luck.
    EXPECT_NEAR(n / total, expected, 0.01) << "code " << code;
    EXPECT_TRUE(code == 11 || (code >= 1 && code <= 7)) << code;
  }
}

TEST(Board, PlayScreenDrawsEveryCellTheTabAndTheFrame) {
  PlayFixture f;
  f.SetBoard(kFixedBoard);
  DrawPlayScreen(f.game);
  for (int x = 1; x <= 6; ++x) {
    for (int y = 1; y <= 6; ++y) EXPECT_EQ(TileColourAt(f.game, x, y), 100 + f.game.board(x, y));
  }
  EXPECT_EQ(PixelAt(f.game, 15, 20), 99);   // the porch
  EXPECT_EQ(PixelAt(f.game, 100, 9), 15);   // the frame's white top
  EXPECT_EQ(PixelAt(f.game, 210, 100), 15);  // and right
  EXPECT_EQ(PixelAt(f.game, 100, 190), 0);  // its black bottom
  EXPECT_EQ(PixelAt(f.game, 9, 20), 0);     // its left edge steps out round the porch
  EXPECT_EQ(PixelAt(f.game, 29, 100), 0);
  EXPECT_EQ(PixelAt(f.game, 10, 50), 32);   // the countdown tab's face
}

TEST(Board, CursorWrapsOnBothAxes) {
  PlayFixture f;
  f.SetBoard(kFixedBoard);
  DrawPlayScreen(f.game);
  const struct { float x, y, wantX, wantY; } cases[] = {
      {0, 3, 6, 3}, {7, 3, 1, 3}, {3, 0, 3, 6}, {3, 7, 3, 1}, {6, 6, 6, 6}};
  for (const auto& c : cases) {
    f.game.play.CursorX = c.x;
    f.game.play.CursorY = c.y;
    // The position is set raw, even off the board, and DrawCursor itself wraps it and stores it
    // back: 0 becomes 6 and 7 becomes 1. Callers can thus step by one without a check of their
    // own.
    DrawCursor(f.game);
    EXPECT_EQ(f.game.play.CursorX, c.wantX);
    EXPECT_EQ(f.game.play.CursorY, c.wantY);
    EXPECT_EQ(PixelAt(f.game, CellLeft(static_cast<int>(c.wantX)), CellTop(static_cast<int>(c.wantY))), 14);
    EraseCursor(f.game);
    EXPECT_EQ(TileColourAt(f.game, static_cast<int>(c.wantX), static_cast<int>(c.wantY)),
              100 + f.game.board(static_cast<int>(c.wantX), static_cast<int>(c.wantY)));
  }
}

TEST(Board, RefusedMovesChangeNothing) {
  const struct { const char* what; float x, y; bool rotate; } cases[] = {
      {"shift without an empty neighbour", 5, 5, false},
      {"shift the empty cell", 2, 3, false},
      {"shift the character's cell", 1, 1, false},
      {"turn the empty cell", 2, 3, true},
      {"turn the exit", 4, 4, true},
      {"turn a blocker", 2, 2, true},
      {"turn the character's cell", 1, 1, true},
  };
  for (const auto& c : cases) {
    PlayFixture f;
    f.SetBoard(kFixedBoard);
    f.game.play.CharCellX = 1;
    f.game.play.CharCellY = 1;
    DrawPlayScreen(f.game);
    const Board before = f.game.board;
    // The whole frame is compared as well as the cells, so a refused move that still paints
    // something is caught. The copy has to be taken after DrawPlayScreen, or the drawing itself
    // would count as a change.
    const auto frame = f.game.Frame;
    f.game.play.CursorX = c.x;
    f.game.play.CursorY = c.y;
    c.rotate ? RotateTile(f.game) : ShiftTile(f.game);
    EXPECT_EQ(f.game.board.Cells, before.Cells) << c.what;
    EXPECT_EQ(f.game.Frame, frame) << c.what;
  }
}

TEST(Board, TurnsComeBackAfterFourOrTwoAndCrossingsStay) {
  // The turns are the exact period of each code: 1 and 2 swap with each other, 3 turns into
  // itself, and 4 to 7 run through a cycle of four.
  const struct { int code, turns; } cases[] = {{1, 2}, {2, 2}, {3, 1}, {4, 4}, {5, 4}, {6, 4}, {7, 4}};
  for (const auto& c : cases) {
    PlayFixture f;
    f.SetBoard(kFixedBoard);
    f.game.board(5, 6) = c.code;
    DrawPlayScreen(f.game);
    f.game.play.CursorX = 5;
    f.game.play.CursorY = 6;
    DrawCursor(f.game);
    for (int i = 0; i < c.turns; ++i) {
      RotateTile(f.game);
      // Before the last turn the code must differ from the first one; otherwise a tile that never
      // turned would pass too. Code 3 has a single turn and skips this check.
      if (i + 1 < c.turns) {
        EXPECT_NE(f.game.board(5, 6), c.code);
      }
    }
    EXPECT_EQ(f.game.board(5, 6), c.code);
  }
  PlayFixture f;
  f.SetBoard(kFixedBoard);
  f.game.board(5, 6) = 4;
  f.game.play.CursorX = 5;
  f.game.play.CursorY = 6;
  DrawPlayScreen(f.game);
  DrawCursor(f.game);
  RotateTile(f.game);
  EXPECT_EQ(f.game.board(5, 6), 5);  // right-bottom turns clockwise into left-bottom
  EXPECT_EQ(TileColourAt(f.game, 5, 6), 105);
}

TEST(Board, ShiftMovesTheTileAndTheExitWithIt) {
  PlayFixture f;
  f.SetBoard(kFixedBoard);
  f.game.board(4, 3) = 0;  // the empty cell above the exit
  f.game.board(2, 3) = 4;
  // The cells were written directly, so EmptyX and EmptyY have to be moved by hand to agree with
  // the 0 now at (4, 3).
  f.game.play.EmptyX = 4;
  f.game.play.EmptyY = 3;
  DrawPlayScreen(f.game);
  f.game.play.CursorX = 4;
  f.game.play.CursorY = 4;
  DrawCursor(f.game);
  // The exit at (4, 4) and the empty cell at (4, 3) trade places, and the stored exit and empty
  // positions must follow the cells. BlinkExit further down shows why: it has to find the exit at
  // its new place.
  ShiftTile(f.game);
  EXPECT_EQ(f.game.board(4, 3), 9);
  EXPECT_EQ(f.game.board(4, 4), 0);
  EXPECT_EQ(f.game.play.ExitX, 4);
  EXPECT_EQ(f.game.play.ExitY, 3);
  EXPECT_EQ(f.game.play.EmptyY, 4);
  EXPECT_EQ(TileColourAt(f.game, 4, 3), 109);
  // The cursor now stands on the empty cell, so a second SPACE does nothing.
  const Board after = f.game.board;
  ShiftTile(f.game);
  EXPECT_EQ(f.game.board.Cells, after.Cells);
  BlinkExit(f.game);
  EXPECT_EQ(f.game.board(4, 3), 10);
  EXPECT_EQ(TileColourAt(f.game, 4, 3), 110);
}

TEST(Board, InvariantsHoldOverALongRandomSequenceOfMoves) {
  PlayFixture f;
  NewBoard(f.game);
  DrawPlayScreen(f.game);
  EnterCell(f.game, 1, 1, 'l');
  PlaceCharacter(f.game);
  DrawCursor(f.game);
  for (int i = 0; i < 4000; ++i) {
    // Truncation gives the whole numbers 0 to 6 with equal chance; 6 falls to the default case and
    // blinks the exit.
    const int move = static_cast<int>(RandomReal(f.game) * 7);
    switch (move) {
      // The cursor is erased while its position still names the cell it was drawn on. Only then is
      // it moved, and DrawCursor wraps a step off the board.
      case 0: EraseCursor(f.game); f.game.play.CursorX -= 1; DrawCursor(f.game); break;
      case 1: EraseCursor(f.game); f.game.play.CursorX += 1; DrawCursor(f.game); break;
      case 2: EraseCursor(f.game); f.game.play.CursorY -= 1; DrawCursor(f.game); break;
      case 3: EraseCursor(f.game); f.game.play.CursorY += 1; DrawCursor(f.game); break;
      case 4: ShiftTile(f.game); break;
      case 5: RotateTile(f.game); break;
      default: BlinkExit(f.game); break;
    }
    ExpectBoardInvariants(f.game);
    // A fatal assertion inside the helper leaves only the helper, so the loop has to stop itself,
    // or one broken board would be reported thousands of times.
    if (testing::Test::HasFatalFailure()) return;
  }
  // With both sprites gone, every tile must show the colour of its code, which proves that the
  // screen kept up with the cells through all 4000 moves.
  EraseCursor(f.game);
  EraseCharacter(f.game);
  for (int x = 1; x <= 6; ++x) {
    for (int y = 1; y <= 6; ++y) EXPECT_EQ(TileColourAt(f.game, x, y), 100 + f.game.board(x, y));
  }
}

TEST(Board, ExitBlinksBetweenItsTwoCodesWhateverThePhaseHeld) {
  // The phase is a real; a value outside 0 and 1 must not turn the exit into another tile.
  for (float start : {0.0f, 1.0f, -5.0f, -0.6f, 7.0f}) {
    PlayFixture f;
    f.SetBoard(kFixedBoard);
    DrawPlayScreen(f.game);
    DrawCursor(f.game);
    f.game.play.ExitBlinkPhase = start;
    for (int blink = 0; blink < 4; ++blink) {
      BlinkExit(f.game);
      const int code = f.game.board(4, 4);
      EXPECT_TRUE(code == 9 || code == 10) << start << " gave code " << code;
      // The phase must come back into 0 to 1 on the very first blink, whatever it started from,
      // and not drift there over several.
      EXPECT_GE(f.game.play.ExitBlinkPhase, 0) << start;
      EXPECT_LE(f.game.play.ExitBlinkPhase, 1) << start;
      EXPECT_EQ(TileColourAt(f.game, 4, 4), 100 + code) << start;
    }
  }
  // From phase 0 the codes alternate 10, 9, 10, 9.
  PlayFixture f;
  f.SetBoard(kFixedBoard);
  DrawPlayScreen(f.game);
  DrawCursor(f.game);
  f.game.play.ExitBlinkPhase = 0;
  for (int want : {10, 9, 10, 9}) {
    BlinkExit(f.game);
    EXPECT_EQ(f.game.board(4, 4), want);
  }
}
