// The main menu over the title screen, and the gradient key that stores a new background.
#include "screens/main_menu.h"

#include <algorithm>
#include <string>

#include "gfx/draw_commands.h"
#include "gfx/vector_font.h"
#include "platform/machine/rounding.h"
#include "screens/title.h"

namespace {

// Runs the four-item menu on top of the title screen. ShowTitle leaves the plain menu area in
// ScratchBlock, and DrawHighlight pastes it back before each new highlight, so nothing may
// overwrite that block in between. The key loop steps choice by one and DrawHighlight wraps it
// through the reference, 0 to 4 and 5 to 1, so ENTER hands over a value already in range.
void DrawHighlight(Game& game, float& choice) {
  if (choice < 1) choice = 4;
  if (choice > 4) choice = 1;
  PasteBlock(game, 60, 108, game.sprites.ScratchBlock, PasteMode::Copy);
  const float y = 13 * choice + 105;
  PlotPixel(game, 62, y);
  // Outlined in 250 as the border for the fill, then retraced in 15 and 28. The fill covers the
  // plain label, so the label is drawn again afterwards.
  DrawCommands(game,
               "c250 r96 f2 d9 g2 l96 h2 u9 e2 bd1 p30,250 c15 r96fd9 g c28 l96hu9 ");
  const std::string& label = game.tables.MenuLabels[static_cast<std::size_t>(RoundHalfEven(choice))];
  SetTextColour(game, 29);
  DrawCentredText(game, 61, y + 4, label, 100);
  SetTextColour(game, 40);
  DrawCentredText(game, 60, y + 3, label, 100);
}

// Redraws the title and panel with the stored gradient, then stores a new random one.
void GradientKey(Game& game) {
  DrawTitleAndTopTen(game);
  float colours[6];
  // Drawn after DrawTitleAndTopTen, which reseeds the generator from the clock.
  for (float& c : colours) c = static_cast<float>(RoundHalfEven(RandomReal(game) * 255.0));
  SetGradientPreset(game, game.tables.GradientChoice, colours[0], colours[1], colours[2],
                    colours[3], colours[4], colours[5]);
}

}  // namespace

void RunMainMenu(Game& game, float& choice, float& result) {
  while (true) {
    // Width 210 stops short of the top-ten panel at x 215, which stays as it is.
    ShowTitle(game, 210);
    DrawHighlight(game, choice);
    bool redraw = false;
    while (!redraw) {
      const std::string key = UpperCase(PollKey(game));
      if (SecondCharacterIs(key, 'H')) {
        choice -= 1;
        DrawHighlight(game, choice);
      } else if (SecondCharacterIs(key, 'P')) {
        choice += 1;
        DrawHighlight(game, choice);
      } else if (key == "\r") {
        result = choice;
        return;
      } else if (key == "C") {
        GradientKey(game);
        redraw = true;
      }
    }
  }
}

void SetGradientPreset(Game& game, float entry, float& red1, float& green1, float& blue1,
                       float& red2, float& green2, float& blue2) {
  // Brings 0 to 255 down to 0 to 63: 255 / 4.05 is 62.96, rounded to 63.
  for (float* v : {&red1, &green1, &blue1, &red2, &green2, &blue2}) {
    *v = static_cast<float>(RoundHalfEven(*v / 4.05));
  }
  GradientRow& row =
      game.tables.GradientPreset[static_cast<std::size_t>(std::clamp(RoundHalfEven(entry), 0, 10))];
  row.StartRed = red1;
  row.StartGreen = green1;
  row.StartBlue = blue1;
  // Bands count from 0 to 18, so the last one stops at 18/21 of the way: 0 to 63 gives a step of 3
  // and ends at 54.
  row.StepRed = (red2 - red1) / 21;
  row.StepGreen = (green2 - green1) / 21;
  row.StepBlue = (blue2 - blue1) / 21;
}
