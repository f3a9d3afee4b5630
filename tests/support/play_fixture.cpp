// A game ready to play without asset files (see play_fixture.h).
#include "play_fixture.h"

#include "game/tables.h"
#include "temp_folder.h"

namespace {

// Fills a game's tables and sprites in memory, so that tests can play and draw without asset
// files. The constructor writes twelve tile set records to a scratch folder, builds the tables
// there, then paints the tile, character and cursor blocks pixel by pixel. SetBoard comes after
// it, once for each board wanted, and keeps the empty cell and the exit in step with the codes.
void FillBlock(SpriteBlock& block, int width, int height, int colour) {
  block.Width = width;
  block.Height = height;
  block.Pixels.assign(static_cast<std::size_t>(width * height), static_cast<std::uint8_t>(colour));
}

}  // namespace

PlayFixture::PlayFixture() {
  {
    // The folder is the working directory only inside this block and is deleted at its end, so
    // InitTables has to run before the closing brace.
    TempFolder folder;
    std::string records;
    for (int i = 1; i <= 12; ++i) records += "set" + std::to_string(i) + ",Set " + std::to_string(i) + ",3\n";
    folder.Write("tileset.dat", records);
    InitTables(game);
  }
  Sprites& sprites = game.sprites;
  for (int k = 0; k <= 12; ++k) {
    FillBlock(sprites.TileImages[static_cast<std::size_t>(k)], 30, 30, 100 + k);
    // Row 15, column 15 of a block 30 wide: index 465.
    sprites.TileImages[static_cast<std::size_t>(k)].Pixels[15 * 30 + 15] = 1;
  }
  FillBlock(sprites.StartMarkerImage, 20, 30, 99);
  for (int k = 1; k <= 10; ++k) {
    SpriteBlock& image = sprites.CharacterSprites[static_cast<std::size_t>(k)];
    SpriteBlock& mask = sprites.CharacterMasks[static_cast<std::size_t>(k)];
    FillBlock(image, 20, 20, 0);
    FillBlock(mask, 20, 20, 255);
    // Rows and columns 2 to 17 form a 16x16 body with mask 0; the two pixels around it keep mask
    // 255 and make the rim.
    for (int y = 2; y < 18; ++y) {
      for (int x = 2; x < 18; ++x) {
        image.Pixels[static_cast<std::size_t>(y * 20 + x)] = 7;
        mask.Pixels[static_cast<std::size_t>(y * 20 + x)] = 0;
      }
    }
  }
  FillBlock(sprites.CursorImage, 30, 30, 0);
  FillBlock(sprites.CursorMask, 30, 30, 255);
  for (int i = 0; i < 30; ++i) {
    // Each j serves as a row in the first index and as a column in the second, so one pass draws
    // all four sides; the corners are simply written twice.
    for (int j : {0, 29}) {
      sprites.CursorImage.Pixels[static_cast<std::size_t>(j * 30 + i)] = 14;
      sprites.CursorImage.Pixels[static_cast<std::size_t>(i * 30 + j)] = 14;
      sprites.CursorMask.Pixels[static_cast<std::size_t>(j * 30 + i)] = 0;
      sprites.CursorMask.Pixels[static_cast<std::size_t>(i * 30 + j)] = 0;
    }
  }
}

void PlayFixture::SetBoard(const int (&rows)[6][6]) {
  for (int y = 1; y <= 6; ++y) {
    for (int x = 1; x <= 6; ++x) {
      const int code = rows[y - 1][x - 1];
      game.board(x, y) = code;
      // The array is read row first and from 0, the board column first and from 1: a 0 in
      // rows[2][4] gives EmptyX 5 and EmptyY 3. Without a 0 the earlier position stays.
      if (code == 0) {
        game.play.EmptyX = static_cast<float>(x);
        game.play.EmptyY = static_cast<float>(y);
      }
      if (code == 9 || code == 10) {
        game.play.ExitX = static_cast<float>(x);
        game.play.ExitY = static_cast<float>(y);
      }
    }
  }
}
