// The Board: dealing it, drawing the play screen and tiles, the cursor, and the player's moves.
#include "game/board.h"

#include "game/cell_geometry.h"
#include "game/character.h"
#include "gfx/draw_commands.h"
#include "gfx/palette.h"
#include "platform/machine/rounding.h"

namespace {

// The play cells in the order the play screen draws them: a spiral from the centre outwards.
// A letter's code minus 64 is the coordinate; the texts are read from the last letter back.
constexpr char kSpiralX[] = "ABCDEFFFFFFEDCBAAAAABCDEEEEDCBBBCDDC";
constexpr char kSpiralY[] = "AAAAAABCDEFFFFFFEDCBBBBBCDEEEEDCCCDD";

int WrapCell(float v) { return v < 1 ? 6 : v > 6 ? 1 : RoundHalfEven(v); }

void WrapCursor(PlayState& play) {
  play.CursorX = static_cast<float>(WrapCell(play.CursorX));
  play.CursorY = static_cast<float>(WrapCell(play.CursorY));
}

int Cell(float v) { return RoundHalfEven(v); }

bool CursorOnCharacter(const PlayState& play) {
  return play.CursorX == play.CharCellX && play.CursorY == play.CharCellY;
}

}  // namespace

void NewBoard(Game& game) {
  SeedRandom(game, ClockSeconds(game));
  for (int y = 1; y <= 6; ++y) {
    for (int x = 1; x <= 6; ++x) {
      int v = RoundHalfEven(7.0 * RandomReal(game)) + 1;
      if (v == 8) v = 11;
      game.board(x, y) = v;
    }
  }
  game.board(1, 1) = 1;  // the start tile: a left-right straight
  int ex = 0;
  int ey = 0;
  while (ex < 4 && ey < 4) {  // never in the top-left block of 3 by 3
    ex = RoundHalfEven(5.0 * RandomReal(game)) + 1;
    ey = RoundHalfEven(5.0 * RandomReal(game)) + 1;
  }
  game.board(ex, ey) = 9;
  PlayState& play = game.play;
  play.ExitX = static_cast<float>(ex);
  play.ExitY = static_cast<float>(ey);
  play.ExitBlinkPhase = 0;
  play.EmptyX = 3;
  play.EmptyY = 3;
  game.board(3, 3) = 0;
  play.CursorX = 3;
  play.CursorY = 3;
  play.CharCellX = 1;
  play.CharCellY = 1;
  play.CharStep = 1;
  play.Outcome = 0;
  play.ScoreColourPhase = 1;
  play.Score = 0;
}

void DrawTile(Game& game, int x, int y) {
  PasteBlock(game, CellLeft(x), CellTop(y),
             game.sprites.TileImages[static_cast<std::size_t>(game.board(x, y))], PasteMode::Copy);
}

void DrawPlayScreen(Game& game) {
  for (int i = 35; i >= 0; --i) DrawTile(game, kSpiralX[i] - 64, kSpiralY[i] - 64);
  PasteBlock(game, 10, 10, game.sprites.StartMarkerImage, PasteMode::Copy);
  // The countdown tab at the left edge: a colour-32 face in a colour-1 outline, then its edges.
  PlotPixel(game, 0, 43, game.Colour);
  DrawCommands(game, "c1 r19 fr2 f2 d2 f d14 g d2 g2 l2 g l19 be3 p32,1");
  PlotPixel(game, 0, 43, game.Colour);
  DrawCommands(game, "c9 r19 fr2 f2 d2 f d14 g d2 g2 l2 g C1 l19 ");
  // The clock sign under the countdown number.
  PlotPixel(game, 20, 62);
  DrawCommands(game, "  c79 u2 h2 l4 g2 d3 f2 r4 e2 u1 bl2 p79,79  c14 l2 u2");
  // The frame: white top and right, black bottom and left, stepping out round the porch.
  PlotPixel(game, 9, 9, 15);
  DrawCommands(game, " r201 d181 c0 l181 u150 l20 u30");
}

void EraseCursor(Game& game) {
  WrapCursor(game.play);
  PasteBlock(game, CellLeft(Cell(game.play.CursorX)), CellTop(Cell(game.play.CursorY)),
             game.sprites.CursorBackground, PasteMode::Copy);
}

void DrawCursor(Game& game) {
  WrapCursor(game.play);
  const int left = CellLeft(Cell(game.play.CursorX));
  const int top = CellTop(Cell(game.play.CursorY));
  CaptureBlock(game, left, top, left + 29, top + 29, game.sprites.CursorBackground);
  PasteBlock(game, left, top, game.sprites.CursorMask, PasteMode::And);
  PasteBlock(game, left, top, game.sprites.CursorImage, PasteMode::Or);
}

void ShiftTile(Game& game) {
  PlayState& play = game.play;
  if (CursorOnCharacter(play)) return;
  const int cx = Cell(play.CursorX);
  const int cy = Cell(play.CursorY);
  int dx = 0;
  int dy = 0;
  constexpr int kNeighbours[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
  for (const auto& offset : kNeighbours) {
    if (game.board(cx + offset[0], cy + offset[1]) == 0) {
      dx = offset[0];
      dy = offset[1];
    }
  }
  if (dx == 0 && dy == 0) return;
  EraseCursor(game);
  SlideTile(game, cx, cy, dx, dy);
  EraseCharacter(game);
  SwapCells(game, cx, cy, cx + dx, cy + dy);
  play.EmptyX = static_cast<float>(cx);
  play.EmptyY = static_cast<float>(cy);
  PlaceCharacter(game);
  DrawCursor(game);
}

void SlideTile(Game& game, int x, int y, int dx, int dy) {
  const int ax = CellLeft(x);
  const int ay = CellTop(y);
  const int bx = CellLeft(x + dx);
  const int by = CellTop(y + dy);
  const SpriteBlock& empty = game.sprites.TileImages[0];
  const SpriteBlock& tile = game.sprites.TileImages[static_cast<std::size_t>(game.board(x, y))];
  PasteBlock(game, ax, ay, empty, PasteMode::Copy);
  PasteBlock(game, bx, by, empty, PasteMode::Copy);
  for (int k = 1; k <= 4; ++k) {
    PasteBlock(game, ax + 6 * k * dx, ay + 6 * k * dy, tile, PasteMode::Copy);
    RetraceDelay(game, 0.01);
    PasteBlock(game, ax, ay, empty, PasteMode::Copy);
    PasteBlock(game, bx, by, empty, PasteMode::Copy);
  }
}

void SwapCells(Game& game, int ax, int ay, int bx, int by) {
  std::swap(game.board(ax, ay), game.board(bx, by));
  DrawTile(game, ax, ay);
  DrawTile(game, bx, by);
  if (ax == Cell(game.play.ExitX) && ay == Cell(game.play.ExitY)) {
    game.play.ExitX = static_cast<float>(bx);
    game.play.ExitY = static_cast<float>(by);
  }
}

void RotateTile(Game& game) {
  PlayState& play = game.play;
  if (CursorOnCharacter(play)) return;
  const int cx = Cell(play.CursorX);
  const int cy = Cell(play.CursorY);
  const int t = game.board(cx, cy);
  if (t < 1 || t > 7) return;  // the empty cell, the exit and blockers do not turn
  game.board(cx, cy) = game.tables.RotateMap[static_cast<std::size_t>(t - 1)] - '0';
  EraseCursor(game);
  EraseCharacter(game);
  DrawTile(game, cx, cy);
  PlaceCharacter(game);
  DrawCursor(game);
}

void BlinkExit(Game& game) {
  PlayState& play = game.play;
  play.BlinkClock = ClockSeconds(game);
  play.ExitBlinkPhase += 1;
  // Only phases 0 and 1 exist; anything else starts the blinking over, so the exit's cell can
  // only ever hold one of its two codes.
  if (play.ExitBlinkPhase > 1 || play.ExitBlinkPhase < 0) play.ExitBlinkPhase = 0;
  game.board(Cell(play.ExitX), Cell(play.ExitY)) = 9 + RoundHalfEven(play.ExitBlinkPhase);
  EraseCursor(game);
  DrawTile(game, Cell(play.ExitX), Cell(play.ExitY));
  DrawCursor(game);
}
