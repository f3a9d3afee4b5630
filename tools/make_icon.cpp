// pathloom-make-icon ASSET_FOLDER OUT.png: the desktop icon, drawn by the game itself: four
// tiles of the start-up scenario with a character on its route.
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "game/character.h"
#include "game/sprite_loading.h"
#include "game/tables.h"
#include "gfx/vector_font.h"
#include "platform/machine/fatal_error.h"
#include "platform/machine/headless_backend.h"
#include "platform/files/png_writer.h"
#include "shell/tool_main.h"

namespace {

void DrawIcon(const std::string& assetFolder, const std::string& pngPath) {
  std::error_code error;
  const std::filesystem::path out = std::filesystem::absolute(pngPath, error);
  if (error) throw FatalError(pngPath + ": cannot be resolved (" + error.message() + ")");
  std::filesystem::current_path(assetFolder, error);
  if (error) throw FatalError(assetFolder + ": cannot enter the folder (" + error.message() + ")");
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
                 game.sprites.TileImages[static_cast<std::size_t>(kTiles[row][column])],
                 PasteMode::Copy);
    }
  }
  PasteCharacter(game, 1, 22, 7);
  std::vector<std::uint8_t> icon;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      icon.push_back(game.Frame[static_cast<std::size_t>(y * kScreenWidth + x)]);
    }
  }
  WriteIndexedPng(out.string(), icon.data(), kSize, kSize, game.Palette);
}

}  // namespace

int main(int argc, char** argv) {
  return RunTool(
      argc, argv, "pathloom-make-icon ASSET_FOLDER OUT.png",
      [](const std::vector<std::string>& arguments) { DrawIcon(arguments[0], arguments[1]); });
}
