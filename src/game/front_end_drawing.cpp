// The title screen and the drawing the front end, the end screens and the play share: bands,
// plate, blinds.
#include "game/front_end_drawing.h"

#include <string>

#include "gfx/draw_commands.h"
#include "gfx/palette.h"
#include "gfx/picture.h"
#include "gfx/vector_font.h"
#include "platform/machine/rounding.h"

void DrawBackground(Game& game, float width) {
  for (int i = 0; i <= 18; ++i) {
    DrawLine(game, 0, 9 * i, width, 9 * i + 9, 200 + i, LineKind::FilledBox);
  }
  for (int i = 0; i <= 8; ++i) {
    DrawLine(game, 0, 3 * i + 173, width, 3 * i + 175, 220 + i, LineKind::FilledBox);
  }
  DrawLine(game, 0, 172, width, 172, 0, LineKind::Line);
}

void ShowTitle(Game& game, float width) {
  DrawBackground(game, width);
  DrawPicture(game, "pic\\TITLE", 30, 10);
  PlotPixel(game, 20, 101);
  DrawCommands(game, "c0 r180 f d3 g l180 h u3r c31 r180d3 c23 l 180u2r c29 r178dl178");
  game.text.TextBold = 1;
  for (int i = 1; i <= 4; ++i) {
    const float y = 13.0f * i + 105;
    const std::string& label = game.tables.MenuLabels[static_cast<std::size_t>(i)];
    SetTextColour(game, 16);
    DrawCentredText(game, 61, y + 4, label, 100);
    SetTextColour(game, 30);
    DrawCentredText(game, 60, y + 3, label, 100);
  }
  CaptureBlock(game, 60, 108, 160, 173, game.sprites.ScratchBlock);
}

void DrawTitlePlate(Game& game, float x, float y, const std::string& label, float width) {
  float plateWidth = TextWidth(game, label) + 10;
  if (width != 0) plateWidth = width - 12;
  // The width joins the string as a number's text does: with a leading blank when not negative.
  const int w = RoundHalfEven(plateWidth);
  const std::string n = (w >= 0 ? " " : "") + std::to_string(w);
  PlotPixel(game, x + 6, y);
  DrawCommands(game, "c9 r" + n + " fr2f2d2f d3 gd2g2l2g l" + n + "hl2h2u2h u3 eu2e2r2e bd1");
  FloodFill(game, game.Cursor.X, game.Cursor.Y, 1, 9);
  game.text.TextBold = 1;
  SetTextColour(game, 0);
  DrawCentredText(game, x, y + 5, label, plateWidth + 12);
  SetTextColour(game, 15);
  DrawCentredText(game, x, y + 4, label, plateWidth + 12);
}

void BlindsWipe(Game& game, float y) {
  SpriteBlock& column = game.sprites.ScratchBlock;
  // Nothing is drawn at x 0 to 3, so this column holds the plain background of these rows.
  CaptureBlock(game, 0, y, 3, 198, column);
  for (int a = 0; a <= 16; a += 4) {
    for (int b = 9; b <= 189; b += 20) PasteBlock(game, b + a, y, column, PasteMode::Copy);
    RetraceDelay(game, 0.02);
  }
  PasteBlock(game, 208, y, column, PasteMode::Copy);
}
