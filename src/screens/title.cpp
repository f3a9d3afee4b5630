// The title screen: the background bands and the gradient colours they are painted in, the
// title picture with the plain menu labels, and the top-ten panel beside it.
#include "screens/title.h"

#include <algorithm>
#include <array>
#include <string>

#include "game/shown_pictures.h"
#include "gfx/draw_commands.h"
#include "gfx/palette.h"
#include "gfx/picture.h"
#include "gfx/vector_font.h"
#include "platform/machine/rounding.h"

namespace {

// The colour of band i of a preset; levels are handed on as computed, not clamped.
std::array<float, 3> BandColour(const GradientRow& preset, int i) {
  // Each level is worked out from i directly, not by adding to the band before, so rounding errors
  // do not pile up; band 0 is exactly the preset's start colour.
  return {static_cast<float>(RoundHalfEven(preset.StepRed * i) + preset.StartRed),
          static_cast<float>(RoundHalfEven(preset.StepGreen * i) + preset.StartGreen),
          static_cast<float>(RoundHalfEven(preset.StepBlue * i) + preset.StartBlue)};
}

}  // namespace

void DrawBackground(Game& game, float width) {
  // Each box also covers the next band's first row, which the next pass paints over: band 0 fills
  // rows 0 to 9, band 1 starts at 9. The last one ends at row 171.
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
  DrawPicture(game, kTitlePicture, 30, 10);
  PlotPixel(game, 20, 101);
  DrawCommands(game, "c0 r180 f d3 g l180 h u3r c31 r180d3 c23 l 180u2r c29 r178dl178");
  game.text.TextBold = 1;
  for (int i = 1; i <= 4; ++i) {
    const float y = 13.0f * i + 105;
    // The dark copy goes down first, one pixel right and below, so the light one on top leaves it
    // showing as a shadow.
    const std::string& label = game.tables.MenuLabels[static_cast<std::size_t>(i)];
    SetTextColour(game, 16);
    DrawCentredText(game, 61, y + 4, label, 100);
    SetTextColour(game, 30);
    DrawCentredText(game, 60, y + 3, label, 100);
  }
  // Taken only once the labels are drawn, so the block holds them in their plain state.
  // ScratchBlock is shared: SparkleTrail and PlayLossAnimation overwrite it.
  CaptureBlock(game, 60, 108, 160, 173, game.sprites.ScratchBlock);
}

void DrawTitleAndTopTen(Game& game) {
  SeedRandom(game, ClockSeconds(game));
  Tables& tables = game.tables;
  const GradientRow& upper =
      tables.GradientPreset[static_cast<std::size_t>(std::clamp(RoundHalfEven(tables.GradientChoice), 0, 10))];
  // Fills entries 0 to 54 with the bands running back and forth: band 18 at 0, band 0 at 18, band
  // 18 at 36, band 0 at 54. The pattern repeats every 36 entries, so the win screen can read 19 in
  // a row from offsets 1 to 36 without a jump; offset 18 gives the colours set here.
  for (int i = 0; i <= 18; ++i) {
    const auto colour = BandColour(upper, i);
    tables.GradientCycle[static_cast<std::size_t>(18 + i)] = colour;
    tables.GradientCycle[static_cast<std::size_t>(18 - i)] = colour;
    tables.GradientCycle[static_cast<std::size_t>(54 - i)] = colour;
    SetPaletteEntry(game, 200 + i, colour[0], colour[1], colour[2]);
  }
  for (int i = 0; i <= 8; ++i) {
    const auto colour = BandColour(tables.GradientPreset[0], i);
    SetPaletteEntry(game, 220 + i, colour[0], colour[1], colour[2]);
  }
  ShowTitle(game, 319);
  DrawLine(game, 215, 12, 315, 152, 41, LineKind::FilledBox);
  PlotPixel(game, 215, 12);
  DrawCommands(game, "C43 R100D140 C4 L100U140");
  PlotPixel(game, 217, 15);
  DrawCommands(game, "C43 R96D3 C4 L96U3");
  SetTextColour(game, 4);
  game.text.TextBold = 1;
  SetTextPosition(game, 224, 6);
  DrawText(game, "<< TOP TEN >>");
  SetTextColour(game, 92);
  SetTextPosition(game, 225, 5);
  DrawText(game, "<< TOP TEN >>");
  DrawTopTenRows(game, 1, 10);
  DrawPicture(game, kTopTenPicture, 215, 5);
  game.text.TextBold = 1;
  SetTextColour(game, 214);
  SetTextPosition(game, 220, 162);
  DrawText(game, "SCORE >>");
  SetTextColour(game, 1);
  SetTextPosition(game, 219, 161);
  DrawText(game, "SCORE >>");
  // Has to follow the background, since it keeps the bare bands at the left edge, with the black
  // line at row 172.
  CaptureBlock(game, 0, 169, 6, 184, game.sprites.ScoreDigitBackground);
}

void DrawTopTenRows(Game& game, float first, float last) {
  // Rows outside 1 to 10 are cut off, and nothing is drawn when first is past last.
  for (int r = std::max(RoundHalfEven(first), 1); r <= std::min(RoundHalfEven(last), 10); ++r) {
    const float y = 13.0f * r + 8;
    // The box wipes the old name and score before the new ones are written. Row 1 covers y 21 to
    // 33, row 10 y 138 to 150.
    DrawLine(game, 218, y, 311, y + 12, r % 2 == 1 ? 42 : 41, LineKind::FilledBox);
    SetTextColour(game, 31);
    game.text.TextBold = 0;
    SetTextPosition(game, 220, y + 1);
    DrawText(game, game.topTen.TopNames[static_cast<std::size_t>(r)]);
    const std::string score =
        std::to_string(RoundHalfEven(game.topTen.TopScores[static_cast<std::size_t>(r)]));
    game.text.TextBold = 1;
    SetTextColour(game, 4);
    SetTextPosition(game, 271, y + 5);
    DrawText(game, score);
    SetTextColour(game, 54 - r);
    SetTextPosition(game, 270, y + 4);
    DrawText(game, score);
  }
}
