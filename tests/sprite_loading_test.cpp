// Cutting the sprites from the sprite sheet and the tiles from a scenario picture: every block
// holds exactly its rectangle, in the order and with the pastes the game relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "image/bmp_writer.h"
#include "fatal_message.h"
#include "game/sprite_loading.h"
#include "game/tables.h"
#include "pictures/picture_encoder.h"
#include "platform/files/text_file.h"
#include "pictures/sprite_sheet.h"
#include "temp_folder.h"
#include "test_screen.h"
#include "tiles/tile_art.h"

namespace {

// Every pixel differs from its neighbours in a way no shift or flip reproduces, so a block cut
// one pixel off, or from the wrong rectangle, does not match.
IndexedImage PatternImage(int width, int height, std::uint32_t seed) {
  IndexedImage image(width, height);
  std::uint32_t state = seed;
  for (auto& pixel : image.pixels) {
    state = state * 1664525u + 1013904223u;
    pixel = static_cast<std::uint8_t>(state >> 24);
  }
  return image;
}

struct Rect {
  int left, top, width, height;
};

// The pixels of block against the rectangle of image whose top left is (left, top).
void ExpectBlockIs(const SpriteBlock& block, const IndexedImage& image, Rect r,
                   const std::string& what) {
  ASSERT_EQ(block.Width, r.width) << what;
  ASSERT_EQ(block.Height, r.height) << what;
  int wrong = 0;
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      const int got = block.Pixels[static_cast<std::size_t>(y * r.width + x)];
      const int expected = image.at(r.left + x, r.top + y);
      if (got != expected && wrong++ < 3) {
        ADD_FAILURE() << what << ": pixel (" << x << "," << y << ") is " << got << ", expected "
                      << expected;
      }
    }
  }
}

// A tile-set file naming picture "sceneK" for scenario K.
std::string TileSetText() {
  std::string text;
  for (int k = 1; k <= 12; ++k) {
    text += "scene" + std::to_string(k) + ",Scenario " + std::to_string(k) + "," +
            std::to_string(k % 10) + "\n";
  }
  return text;
}

struct SpriteRect {
  std::string name;
  const SpriteBlock* block;
  Rect screen;
};

// The block the game cuts a picture of the sheet into, by the name the sheet's layout gives it.
const SpriteBlock& BlockOf(const Sprites& s, const std::string& slot, bool mask) {
  const auto number = [&](std::string_view prefix) {
    return static_cast<std::size_t>(std::stoi(slot.substr(prefix.size())));
  };
  if (slot.starts_with("character ")) {
    return mask ? s.CharacterMasks[number("character ")] : s.CharacterSprites[number("character ")];
  }
  if (slot.starts_with("loss ")) {
    return mask ? s.LossMask[number("loss ")] : s.LossImage[number("loss ")];
  }
  if (slot == "cursor") return mask ? s.CursorMask : s.CursorImage;
  return mask ? s.DifficultyIconMask : s.DifficultyIcon;
}

// Every picture and mask of the sprite sheet where the tool that makes pic.bmp puts it (the
// sheet's own layout, not the game's), on the screen with the sheet drawn at (10, 10): what
// the game cuts there must be that picture.
std::vector<SpriteRect> SheetRects(const Sprites& s) {
  std::vector<SpriteRect> rects;
  for (const SpriteSlot& slot : SpriteSheetSlots()) {
    rects.push_back({slot.name, &BlockOf(s, slot.name, false),
                     {10 + slot.x, 10 + slot.y, slot.width, slot.height}});
    rects.push_back({slot.name + " mask", &BlockOf(s, slot.name, true),
                     {10 + slot.maskX, 10 + slot.maskY, slot.width, slot.height}});
  }
  return rects;
}

// The tiles by code and the start marker where the tool that makes the scenario pictures puts
// them, in picture coordinates.
std::vector<SpriteRect> TileRects(const Sprites& s) {
  std::vector<SpriteRect> rects;
  for (int k = 0; k < kTileCodeCount; ++k) {
    const auto [x, y] = TileOrigin(k);
    rects.push_back({"tile " + std::to_string(k), &s.TileImages[static_cast<std::size_t>(k)],
                     {x, y, kTileSize, kTileSize}});
  }
  rects.push_back({"start marker", &s.StartMarkerImage,
                   {kStartMarkerX, kStartMarkerY, kStartMarkerWidth, kStartMarkerHeight}});
  return rects;
}

// The scenario picture as the screen shows it: its top-left pixel keeps the colour under it,
// the white of the box LoadTileSet draws first.
IndexedImage AsDrawnInTheBox(IndexedImage picture) {
  picture.at(0, 0) = 15;
  return picture;
}

struct Fixture {
  Fixture() {
    folder.Write("pic/pic.bmp", EncodeBmp(sheet, DefaultPalette(), 8, BmpCompression::None));
    folder.Write("pic/scene4.txt", EncodePicture(scene4));
    folder.Write("pic/scene7.txt", EncodePicture(scene7));
    folder.Write("tileset.dat", TileSetText());
    TextFile tileSet = OpenTextFile("tileset.dat");
    ReadTileSet(t.game.tables, tileSet);
  }
  TempFolder folder;
  IndexedImage sheet = PatternImage(210, 80, 1);
  IndexedImage scene4 = PatternImage(150, 120, 4);
  IndexedImage scene7 = PatternImage(150, 120, 7);
  TestGame t;
};

}  // namespace

TEST(SpriteLoading, SpritesAreCutFromTheSheetAndIconAndCursorPastedOverIt) {
  Fixture f;
  f.t.game.ChosenScenario = 1;
  LoadSprites(f.t.game);
  // The sheet lies at (10, 10): a screen rectangle is the sheet's rectangle 10 pixels up and left.
  const std::vector<SpriteRect> sheetRects = SheetRects(f.t.game.sprites);
  ASSERT_EQ(sheetRects.size(), 28u);  // ten characters, the cursor, two loss frames, the icon
  for (const auto& r : sheetRects) {
    ExpectBlockIs(*r.block, f.sheet, {r.screen.left - 10, r.screen.top - 10, r.screen.width,
                                      r.screen.height},
                  r.name);
  }
  // Icon and cursor drawn over the sheet through their masks, at (21, 10) and (50, 10):
  // (screen AND mask) OR image.
  const auto slotNamed = [](const std::string& name) {
    return *std::find_if(SpriteSheetSlots().begin(), SpriteSheetSlots().end(),
                         [&](const SpriteSlot& slot) { return slot.name == name; });
  };
  const SpriteSlot icon = slotNamed("icon");
  const SpriteSlot cursor = slotNamed("cursor");
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      int expected = 0;
      const bool onSheet = x >= 10 && y >= 10 && x < 220 && y < 90;
      if (onSheet) expected = f.sheet.at(x - 10, y - 10);
      for (const auto& [slot, left] : {std::pair{icon, 21}, std::pair{cursor, 50}}) {
        const int px = x - left;
        const int py = y - 10;
        if (px < 0 || px >= slot.width || py < 0 || py >= slot.height) continue;
        expected = (f.sheet.at(x - 10, y - 10) & f.sheet.at(slot.maskX + px, slot.maskY + py)) |
                   f.sheet.at(slot.x + px, slot.y + py);
      }
      // The tile box covers (40, 30)-(200, 160), drawn after the pastes.
      if (x >= 40 && x <= 200 && y >= 30 && y <= 160) continue;
      ASSERT_EQ(PixelAt(f.t.game, x, y), expected) << "(" << x << "," << y << ")";
    }
  }
  EXPECT_EQ(f.t.game.ChosenScenario, 4);
  for (const auto& r : TileRects(f.t.game.sprites)) {
    ExpectBlockIs(*r.block, AsDrawnInTheBox(f.scene4), r.screen, r.name);
  }
}

TEST(SpriteLoading, TileSetIsCutFromTheChosenScenarioInItsBox) {
  Fixture f;
  for (int scenario : {4, 7}) {
    f.t.game.ChosenScenario = static_cast<float>(scenario);
    f.t.game.Frame.fill(33);
    LoadTileSet(f.t.game);
    const IndexedImage picture = AsDrawnInTheBox(scenario == 4 ? f.scene4 : f.scene7);
    for (const auto& r : TileRects(f.t.game.sprites)) {
      ExpectBlockIs(*r.block, picture, r.screen, r.name + " of scenario " + std::to_string(scenario));
    }
    // The box: white inside, a black outline on its corners, the picture at (45, 35).
    for (int y = 30; y <= 160; ++y) {
      for (int x = 40; x <= 200; ++x) {
        const bool outline = x == 40 || x == 200 || y == 30 || y == 160;
        const bool inPicture = x >= 45 && x < 195 && y >= 35 && y < 155;
        const int expected = outline ? 0 : inPicture ? picture.at(x - 45, y - 35) : 15;
        ASSERT_EQ(PixelAt(f.t.game, x, y), expected) << "(" << x << "," << y << ")";
      }
    }
    EXPECT_EQ(PixelAt(f.t.game, 39, 29), 33);
    EXPECT_EQ(PixelAt(f.t.game, 201, 161), 33);
  }
}

TEST(SpriteLoading, RefusedSheetStillFillsEveryBlockFromTheScreen) {
  Fixture f;
  std::string sheet = EncodeBmp(f.sheet, DefaultPalette(), 8, BmpCompression::None);
  PatchBmpField(sheet, kBmpBitsField, 2, 24);
  f.folder.Write("pic/pic.bmp", sheet);
  const IndexedImage pattern = PatternImage(kScreenWidth, kScreenHeight, 9);
  std::copy(pattern.pixels.begin(), pattern.pixels.end(), f.t.game.Frame.begin());
  // What the screen shows after the message: the pattern with the line printed over it.
  TestGame reference;
  std::copy(pattern.pixels.begin(), pattern.pixels.end(), reference.game.Frame.begin());
  PrintLine(reference.game, "File is NOT an 8-bit or 4-bit bitmap file!");
  IndexedImage screenShown(kScreenWidth, kScreenHeight);
  std::copy(reference.game.Frame.begin(), reference.game.Frame.end(), screenShown.pixels.begin());
  LoadSprites(f.t.game);
  for (const auto& r : SheetRects(f.t.game.sprites)) {
    ExpectBlockIs(*r.block, screenShown, r.screen, r.name);
  }
  for (std::size_t i = 0; i < 256; ++i) {
    EXPECT_EQ(f.t.game.Palette[i].Red, DefaultPalette()[i].Red) << i;
    EXPECT_EQ(f.t.game.Palette[i].Green, DefaultPalette()[i].Green) << i;
    EXPECT_EQ(f.t.game.Palette[i].Blue, DefaultPalette()[i].Blue) << i;
  }
}

TEST(SpriteLoading, ScenarioOutsideTheListIsFatal) {
  Fixture f;
  for (float scenario : {0.0f, 13.0f, -1.0f}) {
    f.t.game.ChosenScenario = scenario;
    EXPECT_EQ(FatalMessage([&] { LoadTileSet(f.t.game); }),
              "scenario " + std::to_string(static_cast<int>(scenario)) +
                  " is not in the tile-set list");
  }
}
