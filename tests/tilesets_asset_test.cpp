// Tests of the committed scenario tile sets: current with their descriptions, cut by the game as
// expected, and drawn so that every track lies where the character walks.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game/sprite_loading.h"
#include "game/tables.h"
#include "gfx/picture.h"
#include "platform/files/asset_file.h"
#include "platform/machine/rounding.h"
#include "play_fixture.h"
#include "temp_folder.h"
#include "test_screen.h"
#include "tiles/tile_art.h"
#include "tiles/tile_theme.h"

namespace {

constexpr int kCell = 30;
// Palette entries the game sets at run time for the background bands and cycles on the win
// screen: a tile drawn in them would change colour with the background.
constexpr int kFirstChangingEntry = 200;
constexpr int kLastChangingEntry = 228;

std::string SourcePath(const std::string& relative) {
  return std::string(PATHLOOM_SOURCE_DIR) + "/" + relative;
}

std::string ReadSource(const std::string& relative) {
  const auto data = ReadWholeFile(SourcePath(relative));
  return data ? *data : std::string();
}

std::string DescriptionPath(const std::string& name) {
  return "assets-src/tilesets/" + name + ".txt";
}

std::string PicturePath(const std::string& name) { return "assets/pic/" + name + ".txt"; }

// One scenario as the game holds it after loading its tile set, with the colours its
// description paints track in.
struct CutTileSet {
  std::string name;
  std::array<SpriteBlock, kTileCodeCount> tiles;
  SpriteBlock porch;
  std::set<std::uint8_t> track;
};

int At(const SpriteBlock& block, int x, int y) {
  return block.Pixels[static_cast<std::size_t>(y * block.Width + x)];
}

bool IsTrack(const CutTileSet& set, const SpriteBlock& block, int x, int y) {
  return set.track.count(static_cast<std::uint8_t>(At(block, x, y))) != 0;
}

// Every committed tile set, cut by the game's own tile-set load from the committed picture.
const std::vector<CutTileSet>& CutTileSets() {
  static const std::vector<CutTileSet> sets = [] {
    std::vector<CutTileSet> result;
    TempFolder folder;
    TestGame test;
    Game& game = test.game;
    const auto& names = TileSetNames();
    for (std::size_t k = 0; k < names.size(); ++k) {
      folder.Write("pic/" + names[k] + ".txt", ReadSource(PicturePath(names[k])));
      game.tables.ScenarioPicture[k + 1] = names[k];
      game.ChosenScenario = static_cast<float>(k + 1);
      LoadTileSet(game);
      CutTileSet set;
      set.name = names[k];
      set.tiles = game.sprites.TileImages;
      set.porch = game.sprites.StartMarkerImage;
      set.track = TrackColours(
          ParseTileTheme(DescriptionPath(names[k]), ReadSource(DescriptionPath(names[k]))));
      result.push_back(set);
    }
    return result;
  }();
  return sets;
}

// The game's movement curves, as its start-up tables build them.
const Tables& GameTables() {
  static const Tables tables = PlayFixture().game.tables;
  return tables;
}

// The middle pixel of each side of a cell.
struct SideMiddle {
  char side;
  int x, y;
};
constexpr SideMiddle kSideMiddles[] = {{'l', 0, 15}, {'r', 29, 15}, {'u', 15, 0}, {'d', 15, 29}};

bool OpenSide(char side, int code) { return FindMoveCurve(GameTables(), side, code) != nullptr; }

// The rows (of a left or right edge) or columns (of a top or bottom edge) where a tile's edge
// shows track.
std::vector<int> TrackAlongEdge(const CutTileSet& set, const SpriteBlock& tile, char side) {
  const bool upright = side == 'l' || side == 'r';
  std::vector<int> positions;
  for (int i = 0; i < (upright ? tile.Height : tile.Width); ++i) {
    const int x = side == 'l' ? 0 : side == 'r' ? tile.Width - 1 : i;
    const int y = side == 'u' ? 0 : side == 'd' ? tile.Height - 1 : i;
    if (IsTrack(set, tile, x, y)) positions.push_back(i);
  }
  return positions;
}

TEST(TileSetAssets, CommittedPicturesAreFreshDrawingsOfTheirDescriptions) {
  for (const std::string& name : TileSetNames()) {
    const std::string description = ReadSource(DescriptionPath(name));
    ASSERT_FALSE(description.empty()) << DescriptionPath(name) << " is missing";
    const std::string committed = ReadSource(PicturePath(name));
    ASSERT_FALSE(committed.empty()) << PicturePath(name) << " is missing";
    EXPECT_TRUE(committed == MakeTileSetFile(DescriptionPath(name), description))
        << PicturePath(name)
        << " is stale: run pathloom-make-tilesets assets-src/tilesets assets/pic";
  }
}

TEST(TileSetAssets, PicturesAreOpaqueRowOrderPicturesInSteadyColours) {
  for (const std::string& name : TileSetNames()) {
    SCOPED_TRACE(name);
    const std::string file = ReadSource(PicturePath(name));
    EXPECT_EQ(file.rfind("<DTXT>+\n150,120\n", 0), 0u);
    // Drawn over two different backgrounds, every pixel but the top-left one comes out the
    // same: the picture paints all of its rectangle, and none of it in the black of index 0.
    std::array<std::vector<int>, 2> drawn;
    for (std::size_t pass = 0; pass < 2; ++pass) {
      TempFolder folder;
      folder.Write("pic/" + name + ".txt", file);
      TestGame test;
      test.game.Frame.fill(pass == 0 ? 1 : 2);
      DrawPicture(test.game, "pic/" + name, 45, 35);
      for (int y = 0; y < kTileSetHeight; ++y) {
        for (int x = 0; x < kTileSetWidth; ++x) {
          drawn[pass].push_back(PixelAt(test.game, 45 + x, 35 + y));
        }
      }
      EXPECT_EQ(PixelAt(test.game, 45 + kTileSetWidth, 35), pass == 0 ? 1 : 2)
          << "the column right of the picture keeps its colour";
    }
    for (std::size_t i = 1; i < drawn[0].size(); ++i) {
      ASSERT_EQ(drawn[0][i], drawn[1][i]) << "pixel " << i % kTileSetWidth << ","
                                          << i / kTileSetWidth << " is not drawn";
      ASSERT_NE(drawn[0][i], 0) << "pixel " << i % kTileSetWidth << "," << i / kTileSetWidth;
      ASSERT_FALSE(drawn[0][i] >= kFirstChangingEntry && drawn[0][i] <= kLastChangingEntry)
          << "pixel " << i % kTileSetWidth << "," << i / kTileSetWidth << " uses colour "
          << drawn[0][i] << ", which the background bands change";
    }
  }
}

TEST(TileSetAssets, TrackCoversEveryPointOfEveryWalkingCurve) {
  for (const CutTileSet& set : CutTileSets()) {
    int curves = 0;
    for (int code = 0; code < kTileCodeCount; ++code) {
      for (const SideMiddle& entry : kSideMiddles) {
        const MoveCurve* curve = FindMoveCurve(GameTables(), entry.side, code);
        if (curve == nullptr) continue;
        ++curves;
        const SpriteBlock& tile = set.tiles[static_cast<std::size_t>(code)];
        ASSERT_EQ(tile.Width, kCell);
        ASSERT_EQ(tile.Height, kCell);
        for (std::size_t i = 1; i <= 30; ++i) {
          const int x = RoundHalfEven(curve->X[i]);
          const int y = RoundHalfEven(curve->Y[i]);
          if (x >= kCell || y >= kCell) continue;  // the first pixel of the next cell
          EXPECT_TRUE(IsTrack(set, tile, x, y))
              << set.name << ": tile " << code << " entered from " << entry.side << ", point "
              << i << " (" << x << "," << y << ") shows colour " << At(tile, x, y);
        }
      }
    }
    EXPECT_EQ(curves, 24) << "every straight, bend, crossing and exit curve was looked at";
  }
}

TEST(TileSetAssets, TrackMeetsExactlyTheOpenSidesAtTheirMiddles) {
  for (const CutTileSet& set : CutTileSets()) {
    for (int code = 0; code < kTileCodeCount; ++code) {
      const SpriteBlock& tile = set.tiles[static_cast<std::size_t>(code)];
      for (const SideMiddle& middle : kSideMiddles) {
        EXPECT_EQ(IsTrack(set, tile, middle.x, middle.y), OpenSide(middle.side, code))
            << set.name << ": tile " << code << ", side " << middle.side;
      }
    }
  }
}

TEST(TileSetAssets, TrackHasTheSameWidthWhereverItMeetsASide) {
  // Tiles that line up join: on every open side of every tile, the track crosses the edge in
  // the same stretch of pixels.
  for (const CutTileSet& set : CutTileSets()) {
    const std::vector<int> reference = TrackAlongEdge(set, set.tiles[1], 'l');
    ASSERT_FALSE(reference.empty()) << set.name;
    EXPECT_EQ(reference.front() + reference.back(), 30) << set.name << ": centred on line 15";
    for (int code = 0; code < kTileCodeCount; ++code) {
      for (const SideMiddle& middle : kSideMiddles) {
        if (!OpenSide(middle.side, code)) continue;
        EXPECT_EQ(TrackAlongEdge(set, set.tiles[static_cast<std::size_t>(code)], middle.side),
                  reference)
            << set.name << ": tile " << code << ", side " << middle.side;
      }
    }
  }
}

TEST(TileSetAssets, PorchLeadsIntoTheStartTileFromTheLeft) {
  for (const CutTileSet& set : CutTileSets()) {
    SCOPED_TRACE(set.name);
    ASSERT_EQ(set.porch.Width, kStartMarkerWidth);
    ASSERT_EQ(set.porch.Height, kStartMarkerHeight);
    EXPECT_EQ(TrackAlongEdge(set, set.porch, 'r'), TrackAlongEdge(set, set.tiles[1], 'l'));
    // The track starts inside the porch and runs unbroken along the walking line to its right
    // edge; nothing leads out of the porch anywhere else.
    for (int x = kStartMarkerWidth / 2; x < kStartMarkerWidth; ++x) {
      EXPECT_TRUE(IsTrack(set, set.porch, x, 15)) << "porch column " << x;
    }
    EXPECT_TRUE(TrackAlongEdge(set, set.porch, 'l').empty());
    EXPECT_TRUE(TrackAlongEdge(set, set.porch, 'u').empty());
    EXPECT_TRUE(TrackAlongEdge(set, set.porch, 'd').empty());
  }
}

TEST(TileSetAssets, ExitPhasesClearlyDiffer) {
  for (const CutTileSet& set : CutTileSets()) {
    const SpriteBlock& lit = set.tiles[9];
    const SpriteBlock& dark = set.tiles[10];
    ASSERT_EQ(lit.Pixels.size(), dark.Pixels.size());
    int differing = 0;
    for (std::size_t i = 0; i < lit.Pixels.size(); ++i) {
      differing += lit.Pixels[i] != dark.Pixels[i];
    }
    EXPECT_GE(differing, 90) << set.name << ": a tenth of the tile changes as the exit blinks";
  }
}

TEST(TileSetAssets, EmptyCellAndBlockerShowNoTrack) {
  for (const CutTileSet& set : CutTileSets()) {
    const SpriteBlock& empty = set.tiles[0];
    for (int y = 0; y < kCell; ++y) {
      for (int x = 0; x < kCell; ++x) {
        ASSERT_FALSE(IsTrack(set, empty, x, y))
            << set.name << ": empty cell pixel " << x << "," << y;
      }
    }
    // The blocker stands well inside its cell, apart from anything that could join it.
    const SpriteBlock& blocker = set.tiles[11];
    for (int i = 0; i < kCell; ++i) {
      for (const auto& [x, y] : {std::pair{0, i}, {kCell - 1, i}, {i, 0}, {i, kCell - 1}}) {
        EXPECT_FALSE(IsTrack(set, blocker, x, y)) << set.name << ": blocker edge " << x << "," << y;
      }
    }
  }
}

TEST(TileSetAssets, EveryScenarioHasItsOwnLook) {
  const auto& sets = CutTileSets();
  ASSERT_EQ(sets.size(), 8u);
  for (std::size_t a = 0; a < sets.size(); ++a) {
    for (std::size_t b = a + 1; b < sets.size(); ++b) {
      EXPECT_NE(sets[a].track, sets[b].track) << sets[a].name << " and " << sets[b].name;
      for (int code : {0, 1, 4, 11}) {
        EXPECT_NE(sets[a].tiles[static_cast<std::size_t>(code)].Pixels,
                  sets[b].tiles[static_cast<std::size_t>(code)].Pixels)
            << sets[a].name << " and " << sets[b].name << ", tile " << code;
      }
    }
  }
}

}  // namespace
