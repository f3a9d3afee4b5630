// pathloom-make-icon ASSET_FOLDER OUT.png: the desktop icon, drawn by the game itself: four
// tiles of the start-up scenario with a character on its route.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <vector>

#include "game/character.h"
#include "game/sprite_loading.h"
#include "game/tables.h"
#include "gfx/vector_font.h"
#include "platform/fatal_error.h"
#include "platform/headless_backend.h"
#include "platform/png_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: pathloom-make-icon ASSET_FOLDER OUT.png\n", stderr);
    return 2;
  }
  try {
    const std::filesystem::path out = std::filesystem::absolute(argv[2]);
    std::filesystem::current_path(argv[1]);
    HeadlessBackend backend;
    Game game(backend);
    SelectGraphicsMode(game);
    InitTables(game);
    LoadSprites(game);
    ClearScreen(game);
    // A bend down from a straight, and on round into the exit: a route in two by two tiles.
    constexpr int kTiles[2][2] = {{4, 5}, {6, 9}};
    constexpr int kSize = 64;
    for (int row = 0; row < 2; ++row) {
      for (int column = 0; column < 2; ++column) {
        PasteBlock(game, 2 + 30 * column, 2 + 30 * row,
                   game.Sprites.TileImages[static_cast<std::size_t>(kTiles[row][column])],
                   PasteMode::Copy);
      }
    }
    PasteCharacter(game, 1, 22, 7);
    std::vector<std::uint8_t> icon;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        icon.push_back(game.frame[static_cast<std::size_t>(y * kScreenWidth + x)]);
      }
    }
    WriteIndexedPng(out.string(), icon.data(), kSize, kSize, game.palette);
  } catch (const FatalError& error) {
    std::fprintf(stderr, "pathloom-make-icon: %s\n", error.what());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "pathloom-make-icon: %s\n", error.what());
    return 1;
  }
  return 0;
}
