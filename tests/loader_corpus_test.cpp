// The fuzzing seeds of the game's picture, font and tile-set readers and of the asset tools'
// source readers, replayed with the fuzzers' checks: a seed named bad_* must be refused with a
// message naming its file, every other one must load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>

#include "../fuzz/asset_source_inputs.h"
#include "../fuzz/loader_inputs.h"

namespace {

void ReplaySeeds(const std::string& corpus,
                 const std::function<std::string(std::string_view)>& run) {
  const auto folder = std::filesystem::path(PATHLOOM_SOURCE_DIR) / "fuzz" / "corpus" / corpus;
  int good = 0;
  int bad = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string seed = entry.path().filename().string();
    const std::string error = run(bytes);
    if (seed.starts_with("bad_")) {
      EXPECT_NE(error, "") << corpus << "/" << seed << " was accepted";
      ++bad;
    } else {
      EXPECT_EQ(error, "") << corpus << "/" << seed;
      ++good;
    }
  }
  EXPECT_GE(good, 3) << corpus;
  EXPECT_GE(bad, 2) << corpus;
}

}  // namespace

TEST(LoaderCorpus, PictureSeeds) { ReplaySeeds("picture", loader_inputs::RunPicture); }
TEST(LoaderCorpus, VectorFontSeeds) { ReplaySeeds("vector_font", loader_inputs::RunVectorFont); }
TEST(LoaderCorpus, TileSetSeeds) { ReplaySeeds("tileset", loader_inputs::RunTileSet); }
TEST(LoaderCorpus, FontSourceSeeds) {
  ReplaySeeds("font_source", asset_source_inputs::RunFontSource);
}
TEST(LoaderCorpus, SpriteArtSeeds) { ReplaySeeds("sprite_art", asset_source_inputs::RunSpriteArt); }
TEST(LoaderCorpus, PictureDescriptionSeeds) {
  ReplaySeeds("picture_description", asset_source_inputs::RunPictureDescription);
}
TEST(LoaderCorpus, TileDescriptionSeeds) {
  ReplaySeeds("tile_description", asset_source_inputs::RunTileDescription);
}
