// The blue label plate: an outline with cut corners, flood-filled, the label centred on it.
#include "screens/title_plate.h"

#include <string>

#include "gfx/draw_commands.h"
#include "gfx/vector_font.h"
#include "platform/machine/rounding.h"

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
