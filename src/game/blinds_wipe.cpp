// The venetian-blind wipe: ten strips of the left area grow from the background column at x 0
// to 3 until they meet.
#include "game/blinds_wipe.h"

#include "gfx/palette.h"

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
