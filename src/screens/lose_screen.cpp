// The lose screen: the loss animation, the striped cover, the lose picture and its flashing
// letters; and the striped cover that the win screen shares.
#include "screens/lose_screen.h"

#include <algorithm>

#include "game/character.h"
#include "game/shown_pictures.h"
#include "gfx/draw_commands.h"
#include "gfx/palette.h"
#include "gfx/picture.h"
#include "gfx/vector_font.h"
#include "platform/machine/rounding.h"

namespace {

// One fill point inside each letter of the lose picture: the upper row, then the lower row.
constexpr float kLetterX[8] = {0, 60, 90, 120, 105, 130, 160, 175};
constexpr float kLetterY[8] = {0, 70, 70, 70, 110, 110, 110, 110};

void FillLetter(Game& game, int letter, float paint) {
  FloodFill(game, kLetterX[letter], kLetterY[letter], paint, 15);
}

void StripeRows(Game& game, int from, int to, float colour) {
  for (int y = from; y <= to; y += 2) {
    PlotPixel(game, 10, y, colour);
    DrawCommands(game, "r200");
  }
}

}  // namespace

void ShowLoseScreen(Game& game) {
  EraseCharacter(game);
  PlayLossAnimation(game, game.play.LastCharacterPointX, game.play.LastCharacterPointY);
  DrawStripePanels(game, 221);
  DrawPicture(game, kLosePicture, 40, 50);
  PlotPixel(game, 44, 136);
  DrawCommands(game, "C16 R150 F2 D29 G2 L150 H2 U29E2");
  FloodFill(game, 45, 138, 15, 16);
  game.text.TextBold = 1;
  SetTextColour(game, 41);
  DrawShadowText(game, 50, 142, "PRESS ENTER OR", 30);
  DrawShadowText(game, 50, 152, "ESC TO CONTINUE!", 30);
  SetTextColour(game, 1);
  DrawShadowText(game, 177, 160, ">>>", 30);
  int upper = 3;
  int lower = 4;
  while (true) {
    const std::string key = PollKey(game);
    if (key == "\r" || key == "\x1b") return;
    // Put back the two letters lit in the previous pass, then light the next two.
    FillLetter(game, upper, 16);
    FillLetter(game, lower, 16);
    upper -= 1;
    lower += 1;
    if (upper < 1) upper = 3;
    if (lower > 7) lower = 1;
    FillLetter(game, upper, 28 + RoundHalfEven(RandomReal(game)));
    FillLetter(game, lower, 28 + RoundHalfEven(RandomReal(game)));
    RetraceDelay(game, 0.08);
  }
}

void PlayLossAnimation(Game& game, float x, float y) {
  const float left = std::max(x - 15, 0.0f);
  const float top = std::max(y - 15, 0.0f);
  SpriteBlock& scratch = game.sprites.ScratchBlock;
  int frame = 0;
  for (int i = 0; i < 10; ++i) {
    frame += 1;
    if (frame > 2) frame = 1;
    CaptureBlock(game, left, top, left + 29, top + 29, scratch);
    PasteBlock(game, left, top, game.sprites.LossMask[static_cast<std::size_t>(frame)],
               PasteMode::And);
    PasteBlock(game, left, top, game.sprites.LossImage[static_cast<std::size_t>(frame)],
               PasteMode::Or);
    RetraceDelay(game, 0.04);
    PasteBlock(game, left, top, scratch, PasteMode::Copy);
  }
}

void DrawStripePanels(Game& game, float colour) {
  SetViewport(game, 10, 10, 209, 39, false);
  StripeRows(game, 10, 40, colour);
  SetViewport(game, 30, 40, 209, 189, false);
  StripeRows(game, 40, 192, colour);
  ResetViewport(game);
}
