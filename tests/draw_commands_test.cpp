// The drawing-command interpreter: syntax, moves, lines, fills, rotation, scale and every error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "gfx/draw_commands.h"
#include "platform/machine/fatal_error.h"
#include "test_screen.h"

namespace {

using Pixels = std::set<std::tuple<int, int, int>>;  // x, y, colour of every non-zero pixel

// A straight run of pixels: horizontal, vertical or at 45 degrees, both ends included.
struct Run {
  // The two ends may come in either order, and equal ends make a single pixel. Other slopes don't
  // fit here: x and y step together for the longer distance, so the shorter axis would overshoot
  // its end.
  int x1, y1, x2, y2, colour;
};

// Paints the runs in the order given into a set, so the result can be compared with Drawn in one
// equality check.
Pixels Expected(const std::vector<Run>& runs) {
  Pixels pixels;
  for (const Run& r : runs) {
    // The longer axis gives the step count: from 10,10 to 188,10 it is 178 steps, hence 179 pixels
    // with both ends.
    const int steps = std::max(std::abs(r.x2 - r.x1), std::abs(r.y2 - r.y1));
    // The sign of the difference, 1, 0 or -1, so a run can go left or up as well as right or down.
    const int sx = (r.x2 > r.x1) - (r.x2 < r.x1);
    const int sy = (r.y2 > r.y1) - (r.y2 < r.y1);
    for (int i = 0; i <= steps; ++i) {
      // A later run overwrites an earlier one where they cross, as on the screen.
      const int x = r.x1 + sx * i;
      const int y = r.y1 + sy * i;
      // The colour is part of the set's key, so without this a crossing pixel would be held twice,
      // once per colour. In the half-turn test, pixel 40,50 is first 9 and then 3, and just the 3
      // may remain.
      std::erase_if(pixels,
                    [&](const auto& p) { return std::get<0>(p) == x && std::get<1>(p) == y; });
      pixels.emplace(x, y, r.colour);
    }
  }
  return pixels;
}

// Scans the whole screen, so one stray pixel anywhere breaks the comparison. Colour 0 counts as
// empty: a test that drew in colour 0 would see nothing here.
Pixels Drawn(const ScreenServices& screen) {
  Pixels pixels;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (PixelAt(screen, x, y) != 0) pixels.emplace(x, y, PixelAt(screen, x, y));
    }
  }
  return pixels;
}

// Fractions are in 1/256 pixel, so the default 128 puts the cursor in the middle of its pixel.
// Tests of carrying and rounding pass their own.
void PlaceCursor(ScreenServices& screen, int x, int y, int fractionX = 128, int fractionY = 128) {
  screen.Cursor = GraphicsCursor{x, y, fractionX, fractionY};
}

// Returns the message of the FatalError, or an empty string when the commands ran through. Another
// kind of exception passes on and fails the test. The screen keeps what was drawn before the
// fault, which the budget test relies on.
std::string ErrorOf(ScreenServices& screen, const std::string& commands) {
  try {
    DrawCommands(screen, commands);
  } catch (const FatalError& e) {
    return e.what();
  }
  return "";
}

// One string and its full outcome: the pixels, the cursor and the colour. The runs are listed in
// drawing order because a later one wins where they cross.
struct DrawCase {
  const char* commands;
  int x, y, colour;  // where the cursor starts, and the colour
  std::vector<Run> runs;
  // The cursor may end off the screen, as with "r20" from 310, which draws up to 319 but ends at
  // 330.
  int cursorX, cursorY, colourAfter;
};

TEST(DrawCommands, DrawsExactlyTheLinesOfEachString) {
  // Blanks inside a number are skipped, so "r1 2" is 12 to the right. Each minus flips the sign:
  // "d+-+-2" goes down 2 and "d-+2" goes up 2. N brings the cursor back after its line, so the
  // four N lines from 50,50 form a cross of two runs. A second movement after BR5 draws again,
  // since the movement used up the B.
  const DrawCase cases[] = {
      {"", 10, 10, 7, {}, 10, 10, 7},
      {"u3r c31", 10, 10, 7, {{10, 10, 10, 7, 7}, {10, 7, 11, 7, 7}}, 11, 7, 31},
      {"r178dl178", 10, 10, 5, {{10, 10, 188, 10, 5}, {188, 10, 188, 11, 5}, {188, 11, 10, 11, 5}},
       10, 11, 5},
      {"fr2", 10, 10, 3, {{10, 10, 11, 11, 3}, {11, 11, 13, 11, 3}}, 13, 11, 3},
      {"EgHf", 10, 10, 3,
       {{10, 10, 11, 9, 3}, {11, 9, 10, 10, 3}, {10, 10, 9, 9, 3}, {9, 9, 10, 10, 3}}, 10, 10, 3},
      {"br3 d0", 10, 10, 6, {{13, 10, 13, 10, 6}}, 13, 10, 6},
      {"d0", 10, 10, 6, {{10, 10, 10, 10, 6}}, 10, 10, 6},
      {"nl2 nr2 nu2 nd2", 50, 50, 9, {{48, 50, 52, 50, 9}, {50, 48, 50, 52, 9}}, 50, 50, 9},
      {"U-3", 10, 10, 2, {{10, 10, 10, 13, 2}}, 10, 13, 2},
      {"l 180u2r", 200, 50, 2, {{200, 50, 20, 50, 2}, {20, 50, 20, 48, 2}, {20, 48, 21, 48, 2}},
       21, 48, 2},
      {"r1 2", 10, 10, 1, {{10, 10, 22, 10, 1}}, 22, 10, 1},
      {"r\t1\t0", 10, 10, 1, {{10, 10, 20, 10, 1}}, 20, 10, 1},
      {"u - 3", 10, 10, 1, {{10, 10, 10, 13, 1}}, 10, 13, 1},
      {"d+-+-2", 10, 10, 1, {{10, 10, 10, 12, 1}}, 10, 12, 1},
      {"d-+2", 10, 10, 1, {{10, 10, 10, 8, 1}}, 10, 8, 1},
      {"r3;u2", 10, 10, 4, {{10, 10, 13, 10, 4}, {13, 10, 13, 8, 4}}, 13, 8, 4},
      {"r3 ; u2;", 10, 10, 4, {{10, 10, 13, 10, 4}, {13, 10, 13, 8, 4}}, 13, 8, 4},
      // Prefixes: C, A, TA and S leave them, every movement clears them.
      {"bc4r5", 10, 10, 7, {}, 15, 10, 4},
      {"bc4r5r1", 10, 10, 7, {{15, 10, 16, 10, 4}}, 16, 10, 4},
      {"b a0 s4 ta0 r5 r1", 10, 10, 7, {{15, 10, 16, 10, 7}}, 16, 10, 7},
      {"br2r2", 10, 10, 7, {{12, 10, 14, 10, 7}}, 14, 10, 7},
      {"nr2r2", 10, 10, 7, {{10, 10, 12, 10, 7}}, 12, 10, 7},
      {"nc9r2r1", 10, 10, 7, {{10, 10, 12, 10, 9}, {10, 10, 11, 10, 9}}, 11, 10, 9},
      {"bnr5r1", 10, 10, 7, {{10, 10, 11, 10, 7}}, 11, 10, 7},
      {"nbr5", 10, 10, 7, {}, 10, 10, 7},
      // Lines leave the screen: only the visible part is drawn, the cursor goes all the way.
      {"r20", 310, 100, 4, {{310, 100, 319, 100, 4}}, 330, 100, 4},
      {"bm-5,-5 f10", 0, 0, 4, {{0, 0, 5, 5, 4}}, 5, 5, 4},
      {"bm100,100 m5000,100", 0, 0, 4, {{100, 100, 319, 100, 4}}, 5000, 100, 4},
      {"u500", 60, 100, 4, {{60, 100, 60, 0, 4}}, 60, -400, 4},
  };
  for (const DrawCase& c : cases) {
    // A new game for each case, because scale, rotation and colour outlive a string and would leak
    // into the next case.
    TestGame t;
    PlaceCursor(t.game, c.x, c.y);
    t.game.Colour = c.colour;
    DrawCommands(t.game, c.commands);
    EXPECT_EQ(Drawn(t.game), Expected(c.runs)) << c.commands;
    EXPECT_EQ(t.game.Cursor.X, c.cursorX) << c.commands;
    EXPECT_EQ(t.game.Cursor.Y, c.cursorY) << c.commands;
    EXPECT_EQ(t.game.Colour, c.colourAfter) << c.commands;
  }
}

// A B or N left at the end of one string must not reach the next. R2 after "b" therefore draws,
// and D2 after "n" leaves the cursor at 12 instead of returning to 10. Even an empty string may
// stand in between.
TEST(DrawCommands, PrefixesAreClearedWhenAStringStarts) {
  TestGame t;
  PlaceCursor(t.game, 10, 10);
  DrawCommands(t.game, "b");
  DrawCommands(t.game, "r2");
  DrawCommands(t.game, "n");
  DrawCommands(t.game, "");
  DrawCommands(t.game, "d2");
  EXPECT_EQ(Drawn(t.game), Expected({{10, 10, 12, 10, 15}, {12, 10, 12, 12, 15}}));
  EXPECT_EQ(t.game.Cursor.Y, 12);
}

TEST(DrawCommands, ColourIsTakenModulo256) {
  // Negative numbers wrap upwards: -1 becomes 255 and -5 becomes 251. For 99999, 390 times 256 is
  // 99840, which leaves 159.
  const struct { const char* commands; int colour; } cases[] = {
      {"c0", 0},   {"c255", 255}, {"c256", 0},  {"c-1", 255}, {"c99999", 159},
      {"c+-5", 251}, {"c 1 5", 15}, {"c7;", 7}, {"C12", 12}, {"c--3", 3},
  };
  for (const auto& c : cases) {
    TestGame t;
    DrawCommands(t.game, c.commands);
    EXPECT_EQ(t.game.Colour, c.colour) << c.commands;
  }
}

struct MoveCase {
  const char* commands;
  int x, y, fractionX, fractionY;  // the cursor afterwards
};

// Runs each string from pixel 100,100 with the given fractions and compares the whole cursor,
// fractions included, so an error below one pixel shows too. Pixels drawn on the way are not
// checked.
void ExpectMoves(const std::vector<MoveCase>& cases, int startFractionX, int startFractionY) {
  for (const MoveCase& c : cases) {
    TestGame t;
    PlaceCursor(t.game, 100, 100, startFractionX, startFractionY);
    DrawCommands(t.game, c.commands);
    EXPECT_EQ(t.game.Cursor.X, c.x) << c.commands;
    EXPECT_EQ(t.game.Cursor.Y, c.y) << c.commands;
    EXPECT_EQ(t.game.Cursor.FractionX, c.fractionX) << c.commands;
    EXPECT_EQ(t.game.Cursor.FractionY, c.fractionY) << c.commands;
  }
}

// The start fractions 99 and 77 differ from each other and from 128, so kept, swapped and centred
// fractions can be told apart. A sign before x makes M relative: "m-5,20" goes to 95,120, while
// "m5,-20" goes to the point 5,-20. N restores the fractions as well as the pixel.
TEST(DrawCommands, RelativeMovesKeepFractionsAndAbsoluteMovesCentreThem) {
  ExpectMoves({
                  {"m+5,-3", 105, 97, 99, 77},
                  {"m-5,20", 95, 120, 99, 77},
                  {"bm+3,+4", 103, 104, 99, 77},
                  {"m\t+ 2 ,\t- 2", 102, 98, 99, 77},
                  {"m 20 , 30", 20, 30, 128, 128},
                  {"m5,-20", 5, -20, 128, 128},
                  {"M0,0", 0, 0, 128, 128},
                  {"nm50,50", 100, 100, 99, 77},
                  {"r3", 103, 100, 99, 77},
                  {"a2 r3", 97, 100, 99, 77},
              },
              99, 77);
}

// The distance is multiplied by S and divided by 4, dropping the remainder on either side of zero.
// "s6 l3" gives -18 / 4 = -4 and ends at 96, where rounding down would end at 95; "s1 u-3" gives 0
// and stays put. An absolute M is not scaled.
TEST(DrawCommands, ScaleMultipliesByQuartersTruncatingTowardZero) {
  ExpectMoves({
                  {"s1 r5", 101, 100, 128, 128},
                  {"s1 u-3", 100, 100, 128, 128},
                  {"s1 u-5", 100, 101, 128, 128},
                  {"s1 l5", 99, 100, 128, 128},
                  {"s8 r3", 106, 100, 128, 128},
                  {"s6 r3", 104, 100, 128, 128},
                  {"s6 l3", 96, 100, 128, 128},
                  {"s4 r7", 107, 100, 128, 128},
                  {"s8 f1", 102, 102, 128, 128},
                  {"s8 m+2,-3", 104, 94, 128, 128},
                  {"s8 bm10,10", 10, 10, 128, 128},
                  {"s255 r4", 355, 100, 128, 128},
                  // Scaled first, then turned: 3 * 2 / 4 is 1 before the quarter turn.
                  {"s2 ta90 r3", 100, 99, 128, 171},
              },
              128, 128);
}

TEST(DrawCommands, ScaleAndRotationOutliveTheString) {
  TestGame t;
  PlaceCursor(t.game, 100, 100);
  DrawCommands(t.game, "s8");
  EXPECT_EQ(t.game.Scale, 8);
  DrawCommands(t.game, "br1");
  // S8 comes from the string before: 1 * 8 / 4 is 2 pixels.
  EXPECT_EQ(t.game.Cursor.X, 102);
  // S4 brings the scale back to one pixel per unit, so the next BR1 shows the half turn alone and
  // goes from 102 to 101.
  DrawCommands(t.game, "s4 a2");
  EXPECT_EQ(t.game.Rotation, 180);
  DrawCommands(t.game, "br1");
  EXPECT_EQ(t.game.Cursor.X, 101);
  // A0 is stored as -1, apart from an angle of 0. Negative TA angles get 360 added, so -90 becomes
  // 270 and -360 becomes 0, while 360 stays as it is.
  const struct { const char* commands; int rotation; } settings[] = {
      {"a0", -1}, {"a1", 90}, {"a3", 270}, {"ta-90", 270}, {"ta45", 45}, {"ta-360", 0},
      {"ta360", 360}, {"t a 1 0", 10},
  };
  for (const auto& s : settings) {
    DrawCommands(t.game, s.commands);
    EXPECT_EQ(t.game.Rotation, s.rotation) << s.commands;
  }
}

// The turned distance is added to the position in 1/256 pixels, and whole pixels are carried so
// that the fraction stays from 0 to 255. For "a1 u3", 128 - 923 = -795, which is -4 * 256 + 229: X
// goes from 100 to 96 with fraction 229. Half and full turns move by whole pixels and leave the
// fractions alone.
TEST(DrawCommands, RotationTurnsCounterClockwiseWithThePixelAspect) {
  // k = 213/256; each rotated component is counted in 1/256 pixels, rounded half to even.
  ExpectMoves({
                  {"a2 u3", 100, 103, 128, 128},
                  {"a2 f2", 98, 98, 128, 128},
                  {"a2 bm+3,+4", 97, 96, 128, 128},
                  {"a2 bm10,10", 10, 10, 128, 128},
                  {"ta180 r4", 96, 100, 128, 128},
                  {"ta-180 r4", 96, 100, 128, 128},
                  {"ta0 u3", 100, 97, 128, 128},
                  {"ta360 u3", 100, 97, 128, 128},
                  {"a0 u3", 100, 97, 128, 128},
                  // Up turns to the left: -3 / k = -923.04/256 pixels.
                  {"a1 u3", 96, 100, 229, 128},
                  // Down turns to the right: 2 / k = 615.36/256 pixels.
                  {"a1 d2", 102, 100, 231, 128},
                  // Right turns upwards: -k = -213/256 pixels.
                  {"a1 r", 100, 99, 128, 171},
                  {"ta90 r", 100, 99, 128, 171},
                  {"ta90 r r r r", 100, 97, 128, 44},
                  {"ta-90 r", 100, 101, 128, 85},
                  {"a3 r", 100, 101, 128, 85},
                  // 10 cos 45 = 1810.19/256; -10 sin 45 k = -1506.14/256.
                  {"ta45 r10", 107, 94, 146, 158},
                  {"ta45 bm+10,+0", 107, 94, 146, 158},
                  // Only what a rotation turns across the axes is scaled: dx' = dx cos a +
                  // dy sin a / k, dy' = dy cos a - dx sin a k, so "ta1 u100" climbs nearly as
                  // far as "ta0 u100".
                  // -10 sin 10 / k = -2.0870 (-534/256); -10 cos 10 = -9.8481 (-2521/256).
                  {"ta10 u10", 98, 90, 106, 167},
                  // -100 sin 1 / k = -2.0976 (-537/256); -100 cos 1 = -99.9848 (-25596/256).
                  {"ta1 u100", 98, 0, 103, 132},
                  {"ta0 u100", 100, 0, 128, 128},
                  // -10 sin 45 / k = -8.4986 (-2176/256); -10 cos 45 = -7.0711 (-1810/256).
                  {"ta45 u10", 92, 93, 0, 110},
                  // 4 cos 30 + 4 sin 30 / k = 5.8679 (1502/256);
                  // 4 cos 30 - 4 sin 30 k = 1.8000 (461/256).
                  {"ta30 f4", 106, 102, 94, 77},
                  // At 300 degrees: -1.5 - 3 sin 60 / k = -4.6226 (-1183/256);
                  // 1.5 - 3 sin 60 k = -0.6617 (-169/256).
                  {"ta-60 g3", 95, 99, 225, 215},
                  // -5 sin 20 / k = -2.0553 (-526/256); -5 cos 20 = -4.6985 (-1203/256).
                  {"ta200 d5", 98, 95, 114, 205},
              },
              128, 128);
  // Unequal start fractions near the upper end: the quarter turn carries in y and leaves x at 200,
  // and the half turn changes neither fraction.
  ExpectMoves({
                  {"ta-90 r", 100, 101, 200, 207},  // 213 + 250 carries one pixel
                  {"a2 r3", 97, 100, 200, 250},
              },
              200, 250);
  ExpectMoves({{"ta-90 r", 100, 100, 128, 233}}, 128, 20);  // less than a pixel: no carry
}

TEST(DrawCommands, RotatedFractionsAccumulateOverManyMoves) {
  // At 60 degrees each R1 adds exactly 128/256 across and -184.46 -> -184/256 down; rounding
  // each move to whole pixels instead would stay put across and climb one pixel a move.
  TestGame t;
  PlaceCursor(t.game, 100, 100);
  DrawCommands(t.game, "ta60");
  // An R without a number moves by 1, so this is a hundred separate moves, each with its own
  // rounding.
  DrawCommands(t.game, std::string(100, 'r'));
  // 100 * 128 / 256 is exactly 50 pixels, so the fraction comes back to its starting 128.
  EXPECT_EQ(t.game.Cursor.X, 150);
  EXPECT_EQ(t.game.Cursor.FractionX, 128);
  EXPECT_EQ(t.game.Cursor.Y, 28);  // 100 * 256 + 128 - 18400 = 28 * 256 + 160
  EXPECT_EQ(t.game.Cursor.FractionY, 160);
}

TEST(DrawCommands, HalfTurnDrawsBackwardsUntilRotationIsCleared) {
  TestGame t;
  PlaceCursor(t.game, 50, 50);
  t.game.Colour = 9;
  DrawCommands(t.game, "a2");
  // A separate string, so the half turn has to last from the one before: R10 runs left from 50 to
  // 40.
  DrawCommands(t.game, "r10");
  EXPECT_EQ(Drawn(t.game), Expected({{50, 50, 40, 50, 9}}));
  EXPECT_EQ(t.game.Cursor.X, 40);
  DrawCommands(t.game, "a0 c3 d4");
  // After A0, D goes down again. The shared corner 40,50 now has colour 3, from the later line.
  EXPECT_EQ(Drawn(t.game), Expected({{50, 50, 40, 50, 9}, {40, 50, 40, 54, 3}}));
}

TEST(DrawCommands, RotatedLineRunsBetweenTheWholePixelsOfBothEnds) {
  TestGame t;
  PlaceCursor(t.game, 100, 100);
  t.game.Colour = 6;
  DrawCommands(t.game, "ta45 r10");
  const Pixels drawn = Drawn(t.game);
  // The line joins pixels 100,100 and 107,94. Across is the longer axis, so there are 7 + 1
  // pixels, both ends included.
  EXPECT_EQ(drawn.size(), 8u);  // seven across, six up: one pixel per column
  EXPECT_TRUE(drawn.contains({100, 100, 6}));
  EXPECT_TRUE(drawn.contains({107, 94, 6}));
}

TEST(DrawCommands, PaintFillsFromTheCursorWithoutMovingIt) {
  TestGame t;
  DrawLine(t.game, 20, 20, 30, 30, 16, LineKind::Box);
  // The cursor starts on the border itself, with uneven fractions that show whether P or the
  // diagonal move disturbs them.
  PlaceCursor(t.game, 20, 20, 77, 200);
  // At the corner the fill meets the border at once; B still holds for the F after it, so the
  // corner keeps its border colour instead of taking the paint colour from a line.
  DrawCommands(t.game, "b p40,16 f p40,16");
  for (int y = 20; y <= 30; ++y) {
    for (int x = 20; x <= 30; ++x) {
      // The box must keep colour 16 all round, and each pixel inside must be filled, corners
      // included.
      const bool edge = x == 20 || x == 30 || y == 20 || y == 30;
      EXPECT_EQ(PixelAt(t.game, x, y), edge ? 16 : 40) << x << "," << y;
    }
  }
  // One pixel beyond the walls on either side, where a leak would show first.
  EXPECT_EQ(PixelAt(t.game, 31, 25), 0);
  EXPECT_EQ(PixelAt(t.game, 19, 25), 0);
  // The one-pixel move comes from F; neither P moves the cursor.
  EXPECT_EQ(t.game.Cursor.X, 21);
  EXPECT_EQ(t.game.Cursor.Y, 21);
  EXPECT_EQ(t.game.Cursor.FractionX, 77);
  EXPECT_EQ(t.game.Cursor.FractionY, 200);
  // P leaves its paint colour behind as the current colour for later lines.
  EXPECT_EQ(t.game.Colour, 40);
}

TEST(DrawCommands, PaintColoursAreTakenModulo256) {
  TestGame t;
  DrawLine(t.game, 20, 20, 30, 30, 16, LineKind::Box);
  PlaceCursor(t.game, 25, 25);
  // 296 - 256 is 40 and 272 - 256 is 16, the colour of the box. Were the border number not reduced
  // to 16, the box would not stop the fill and it would reach 10,10.
  DrawCommands(t.game, "p296,272");
  EXPECT_EQ(PixelAt(t.game, 25, 25), 40);
  EXPECT_EQ(PixelAt(t.game, 20, 25), 16);
  EXPECT_EQ(PixelAt(t.game, 10, 10), 0);
  EXPECT_EQ(t.game.Colour, 40);
}

TEST(DrawCommands, PaintOutsideTheClipFillsNothingButSetsTheColour) {
  const struct { int x, y; } outside[] = {{-5, 10}, {10, 400}, {10, 10}, {101, 60}};
  for (const auto& o : outside) {
    TestGame t;
    // With false, points still count from the screen's corner and the rectangle just clips. The
    // point 10,10 is thus on the screen but outside the clip, and 101,60 lies one column past its
    // right edge.
    SetViewport(t.game, 50, 50, 100, 100, false);
    PlaceCursor(t.game, o.x, o.y, 3, 4);
    DrawCommands(t.game, "p15,0");
    EXPECT_TRUE(Drawn(t.game).empty()) << o.x << "," << o.y;
    EXPECT_EQ(t.game.Colour, 15);
    EXPECT_EQ(t.game.Cursor.X, o.x);
    EXPECT_EQ(t.game.Cursor.FractionX, 3);
  }
  TestGame t;
  SetViewport(t.game, 50, 50, 100, 100, false);
  PlaceCursor(t.game, 60, 60);
  // No pixel has colour 3, so the clipping rectangle alone stops the fill. Its edges belong to it:
  // 50 and 100 are painted, 49 and 101 are not.
  DrawCommands(t.game, "p15,3");
  EXPECT_EQ(PixelAt(t.game, 50, 50), 15);
  EXPECT_EQ(PixelAt(t.game, 100, 100), 15);
  EXPECT_EQ(PixelAt(t.game, 49, 60), 0);
  EXPECT_EQ(PixelAt(t.game, 101, 60), 0);
}

TEST(DrawCommands, PointsCountFromTheViewportOrigin) {
  TestGame t;
  // With true, point 0,0 is the viewport's corner, screen pixel 100,50.
  SetViewport(t.game, 100, 50, 150, 80, true);
  PlaceCursor(t.game, 0, 0);
  t.game.Colour = 5;
  // The signed BM is relative and goes from 10,0 to -10,5. R30 then runs to 20,5, and the part
  // left of the viewport is cut, leaving screen columns 100 to 120.
  DrawCommands(t.game, "r10 bm-20,5 r30");
  EXPECT_EQ(Drawn(t.game), Expected({{100, 50, 110, 50, 5}, {100, 55, 120, 55, 5}}));
  EXPECT_EQ(t.game.Cursor.X, 20);
  EXPECT_EQ(t.game.Cursor.Y, 5);
}

TEST(DrawCommands, FiveDigitsOnlyWhenTheFifthEndsTheString) {
  // Blanks between digits don't count as digits. In "br1234br" the four digits end at the next B,
  // and the second R adds 1, which gives 1235.
  const struct { const char* commands; int x; } moves[] = {
      {"br12345", 12345}, {"br 1 2 3 4 5", 12345}, {"br1234br", 1235},
      {"br99999", 99999}, {"br-12345", -12345},    {"br0000", 0},
  };
  for (const auto& m : moves) {
    TestGame t;
    PlaceCursor(t.game, 0, 0);
    DrawCommands(t.game, m.commands);
    EXPECT_EQ(t.game.Cursor.X, m.x) << m.commands;
  }
  // After a fifth digit nothing may follow, not even a blank or a semicolon.
  for (const char* bad : {"br12345 ", "br12345r", "br123456", "br12345;", "c12345 r"}) {
    TestGame t;
    EXPECT_NE(ErrorOf(t.game, bad).find("more than four digits"), std::string::npos) << bad;
  }
}

TEST(DrawCommands, TheCursorSaturatesAtItsLimit) {
  TestGame t;
  // The start lies a few pixels inside both limits, so a move of 9999 has to be cut to the limit
  // on each axis.
  PlaceCursor(t.game, kCursorLimit - 5, -kCursorLimit + 3);
  DrawCommands(t.game, "br9999 bu9999");
  EXPECT_EQ(t.game.Cursor.X, kCursorLimit);
  EXPECT_EQ(t.game.Cursor.Y, -kCursorLimit);
  // Long, turned moves from the corner of the allowed range: S255 makes each H 255 / 4 = 63 pixels
  // before the turn. There is no B, so lines are drawn as well, and all of them must stay off the
  // screen.
  DrawCommands(t.game, "s255 ta45" + std::string(200, 'h'));
  EXPECT_GE(t.game.Cursor.X, -kCursorLimit);
  EXPECT_LE(t.game.Cursor.Y, kCursorLimit);
  EXPECT_TRUE(Drawn(t.game).empty());
}

// Every string, command and line pixel one unit; a fill the whole clipping rectangle, whatever
// the screen shows; a line at most the screen's width however long.
TEST(DrawCommands, TheDrawingBudgetCountsTheWorkOfEveryString) {
  // "r400" from 100 costs 1 for the string, 1 for R and 320 for the line. The cap is the screen's
  // width, not the 220 pixels that can be seen. In "bm-9999,0 r9999" the B, the M and the R cost
  // one each.
  const struct { const char* commands; long long units; } cases[] = {
      {"", 1},
      {"r", 4},           // the string, R, a line of two pixels
      {"br5", 3},         // B and R, no line
      {"c5 d0", 4},       // C, D, one pixel
      {"r400", 322},      // cut at the screen's width
      {"bm-9999,0 r9999", 324},
      {"p1,2", 64002},    // the whole screen
      {"p1,2 p1,2", 128003},
  };
  for (const auto& c : cases) {
    TestGame t;
    PlaceCursor(t.game, 100, 100);
    t.game.DrawingBudget = 1'000'000;
    DrawCommands(t.game, c.commands);
    EXPECT_EQ(1'000'000 - t.game.DrawingBudget, c.units) << c.commands;
  }
  // The clipping rectangle has both edges included, so 10 to 19 is 10 by 10: 100 units for the
  // fill, plus the string and the P.
  TestGame small;
  SetViewport(small.game, 10, 10, 19, 19, false);
  PlaceCursor(small.game, 12, 12);
  small.game.DrawingBudget = 1000;
  DrawCommands(small.game, "p1,2");
  EXPECT_EQ(small.game.DrawingBudget, 1000 - 102);
}

TEST(DrawCommands, AStringPastTheBudgetStopsThereAndWithoutABudgetNothingIsCounted) {
  TestGame t;
  PlaceCursor(t.game, 100, 100);
  // The string takes 1, R3 takes 1 and its four pixels 4, which leaves 5. The second R takes 1
  // more, and its ten pixels don't fit into the last 4.
  t.game.DrawingBudget = 11;
  t.game.Colour = 4;
  EXPECT_NE(ErrorOf(t.game, "r3 r9").find("more drawing work than the picture may cost"),
            std::string::npos);
  EXPECT_EQ(Drawn(t.game), Expected({{100, 100, 103, 100, 4}}));  // R3 drawn, R9 not
  // The budget ends at 0 and not below, since a negative value such as -1 stands for no budget.
  EXPECT_EQ(t.game.DrawingBudget, 0);
  // A new game starts with -1. A fill and a long line leave it unchanged, so nothing was counted.
  TestGame free;
  PlaceCursor(free.game, 100, 100);
  DrawCommands(free.game, "p1,2 r400");
  EXPECT_EQ(free.game.DrawingBudget, -1);
}

TEST(DrawCommands, EveryFaultIsNamedWithTheString) {
  // Messages name commands in capitals however they were typed. One semicolon may follow a
  // command, so in "u3;;" the second is the fault, and a lone ";" is one too.
  const struct { const char* commands; const char* fault; } cases[] = {
      {"c15 q3", "Q is not a command"},
      {"x", "X is not a command"},
      {"c", "C needs a number"},
      {"c r5", "C needs a number"},
      {"a", "A needs a number"},
      {"s\t", "S needs a number"},
      {"ta", "TA needs a number"},
      {"tar", "TA needs a number"},
      {"a4", "A takes 0 to 3, not 4"},
      {"a-1", "A takes 0 to 3, not -1"},
      {"s0", "S takes 1 to 255, not 0"},
      {"s256", "S takes 1 to 255, not 256"},
      {"ta361", "TA takes -360 to 360, not 361"},
      {"ta-361", "TA takes -360 to 360, not -361"},
      {"m5", "M needs a comma between x and y"},
      {"m5 r", "M needs a comma between x and y"},
      {"m", "M needs a comma between x and y"},
      {"m5;6", "M needs a comma between x and y"},
      {"p", "P needs both numbers, paint,border"},
      {"p5", "P needs both numbers, paint,border"},
      {"p5,", "P needs both numbers, paint,border"},
      {"p5 r", "P needs both numbers, paint,border"},
      {"p5, r", "P needs both numbers, paint,border"},
      {"u-", "a sign ends the string"},
      {"u- - ", "a sign ends the string"},
      {"m5,-", "a sign ends the string"},
      {"c+", "a sign ends the string"},
      {"r5%", "\"%\" is not a command"},
      {"r5\n", "character code 10 is not a command"},
      {"r.5", "\".\" is not a command"},
      {"r5,3", "a comma belongs only inside M and P"},
      {";", "\";\" is not a command"},
      {"u3;;", "\";\" is not a command"},
      {"t5", "T is not a command (TA is)"},
      {"t", "T is not a command (TA is)"},
      {"-3", "\"-\" is not a command"},
      {"\xC3\xA9", "character code 195 is not a command"},
  };
  for (const auto& c : cases) {
    TestGame t;
    const std::string expected = std::string("drawing commands \"") + c.commands + "\": " + c.fault;
    const std::string text = c.commands;
    // Characters outside 32 to 126 are escaped in the quoted string, so for these cases the plain
    // text would not match and just the fault is searched for. A byte such as 0xC3 is caught
    // whether char is signed (below 32) or unsigned (above 126).
    if (std::any_of(text.begin(), text.end(), [](char ch) { return ch < 32 || ch > 126; })) {
      EXPECT_NE(ErrorOf(t.game, c.commands).find(c.fault), std::string::npos) << c.commands;
    } else {
      EXPECT_EQ(ErrorOf(t.game, c.commands), expected);
    }
  }
}

TEST(DrawCommands, MessagesEscapeAndShortenTheString) {
  TestGame t;
  // The quote is the first fault, so the newline after it is never reached as a command, but it
  // still appears escaped in the quoted string.
  EXPECT_EQ(ErrorOf(t.game, "r\"\n"), "drawing commands \"r\\\"\\x0A\": \"\\\"\" is not a command");
  // Of a long string the first 80 characters are quoted. The message adds the full length and the
  // place of the fault counted from 1, so the Q after 200 Rs is character 201.
  const std::string longString = std::string(200, 'r') + "q";
  const std::string message = ErrorOf(t.game, longString);
  EXPECT_EQ(message, "drawing commands \"" + std::string(80, 'r') +
                         "...\" (201 characters): at character 201: Q is not a command");
}

TEST(DrawCommands, WhatWasDrawnBeforeAFaultStays) {
  TestGame t;
  PlaceCursor(t.game, 10, 10);
  t.game.Colour = 3;
  // Each command runs before the next one is read, so R5 and D2 are on the screen and the cursor
  // has moved by the time Q throws.
  EXPECT_THROW(DrawCommands(t.game, "r5 d2 q"), FatalError);
  EXPECT_EQ(Drawn(t.game), Expected({{10, 10, 15, 10, 3}, {15, 10, 15, 12, 3}}));
  EXPECT_EQ(t.game.Cursor.Y, 12);
}

// The fuzzing seeds, replayed on a full screen and then inside a small relative viewport:
// whatever they hold, they end normally or with a FatalError, and nothing is drawn outside the
// clipping rectangle.
TEST(DrawCommands, FuzzSeedsRunCleanly) {
  const std::filesystem::path folder =
      std::filesystem::path(PATHLOOM_SOURCE_DIR) / "fuzz" / "corpus" / "draw_commands";
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // Binary mode keeps each byte as stored, including line ends and control characters.
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    TestGame t;
    // A FatalError is an accepted end for a seed; another exception would leave the test and fail
    // it.
    try {
      DrawCommands(t.game, text);
    } catch (const FatalError&) {
    }
    // The same game goes on, so the second run starts with the cursor, scale, rotation and colour
    // that the first one left.
    SetViewport(t.game, 40, 30, 200, 150, true);
    // Taken after the first run, which may draw anywhere on the screen, so that just the second
    // run's changes are compared.
    const auto before = t.game.Frame;
    try {
      DrawCommands(t.game, text);
    } catch (const FatalError&) {
    }
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        // Both edges of the viewport belong to it, so 40 and 200 across and 30 and 150 down may
        // change.
        if (x >= 40 && x <= 200 && y >= 30 && y <= 150) continue;
        ASSERT_EQ(PixelAt(t.game, x, y), before[static_cast<std::size_t>(y * kScreenWidth + x)])
            << entry.path() << " at " << x << "," << y;
      }
    }
    EXPECT_LE(std::abs(t.game.Cursor.X), kCursorLimit) << entry.path();
    EXPECT_LE(std::abs(t.game.Cursor.Y), kCursorLimit) << entry.path();
    // Whole pixels must have been carried into X, even when a seed stopped halfway with an error.
    EXPECT_TRUE(t.game.Cursor.FractionX >= 0 && t.game.Cursor.FractionX < 256) << entry.path();
    EXPECT_TRUE(t.game.Cursor.FractionY >= 0 && t.game.Cursor.FractionY < 256) << entry.path();
    ++seeds;
  }
  // Guards against an empty or shrunken seed folder, with which the loop would pass without
  // testing much.
  EXPECT_GE(seeds, 5);
}

}  // namespace
