// The Board's invariants (see board_invariants.h).
#include "board_invariants.h"

#include <gtest/gtest.h>

#include "platform/machine/rounding.h"

// A failed assertion returns from this function only, so a caller that must stop has to check for
// it.
void ExpectBoardInvariants(const Game& game) {
  int empties = 0;
  int exits = 0;
  for (int x = 0; x <= 7; ++x) {
    for (int y = 0; y <= 7; ++y) {
      const int code = game.board(x, y);
      if (x == 0 || y == 0 || x == 7 || y == 7) {
        ASSERT_EQ(code, kBorderCode) << x << "," << y;
      } else {
        // The comparison adds 1 or 0.
        empties += code == 0;
        exits += code == 9 || code == 10;
      }
    }
  }
  ASSERT_EQ(empties, 1);
  ASSERT_EQ(exits, 1);
  // Exactly one inner cell holds 0, so reading 0 here proves that EmptyX and EmptyY name that
  // cell.
  ASSERT_EQ(game.board(RoundHalfEven(game.play.EmptyX), RoundHalfEven(game.play.EmptyY)), 0);
  const int exit = game.board(RoundHalfEven(game.play.ExitX), RoundHalfEven(game.play.ExitY));
  ASSERT_TRUE(exit == 9 || exit == 10);
}
