// Tests of the committed sprite sheet pic.bmp: current with its art, loaded and cut as expected.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image/bmp_writer.h"
#include "game/sprite_loading.h"
#include "gfx/bitmap.h"
#include "platform/files/asset_file.h"
#include "pictures/sprite_sheet.h"
#include "temp_folder.h"
#include "test_assets.h"
#include "test_screen.h"

namespace {

constexpr int kSheetLeft = 10;  // the game draws the sheet with its top left at (10, 10)
constexpr int kSheetTop = 10;
constexpr int kOutlineColour = 16;
// Palette entries the game sets at run time for the backgrounds and cycles on the win screen: a
// sprite drawn in them would change colour.
constexpr int kFirstChangingEntry = 200;
constexpr int kLastChangingEntry = 228;

std::string SourcePath(const std::string& relative) {
  return std::string(PATHLOOM_SOURCE_DIR) + "/" + relative;
}

const std::string& CommittedFile() {
  static const std::string bytes = [] {
    const auto data = ReadWholeFile(SourcePath("assets/pic/pic.bmp"));
    return data ? *data : std::string();
  }();
  return bytes;
}

const IndexedImage& FreshSheet() {
  static const IndexedImage sheet = BuildSpriteSheet(SourcePath("assets-src/sprites"));
  return sheet;
}

std::uint32_t LittleEndian(const std::string& bytes, std::size_t offset, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = value << 8 | static_cast<std::uint8_t>(bytes[offset + static_cast<std::size_t>(i)]);
  }
  return value;
}

// A picture's pixels from the fresh sheet, as a block's row-by-row list.
std::vector<std::uint8_t> SheetRegion(int left, int top, int width, int height) {
  std::vector<std::uint8_t> pixels;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) pixels.push_back(FreshSheet().at(x, y));
  }
  return pixels;
}

// The blocks the game cuts for each slot, in the order of SpriteSheetSlots.
std::vector<std::pair<const SpriteBlock*, const SpriteBlock*>> CutBlocks(const Sprites& sprites) {
  std::vector<std::pair<const SpriteBlock*, const SpriteBlock*>> blocks;
  for (std::size_t i = 1; i <= 10; ++i) {
    blocks.emplace_back(&sprites.CharacterSprites[i], &sprites.CharacterMasks[i]);
  }
  blocks.emplace_back(&sprites.CursorImage, &sprites.CursorMask);
  for (std::size_t f = 1; f <= 2; ++f)
    blocks.emplace_back(&sprites.LossImage[f], &sprites.LossMask[f]);
  blocks.emplace_back(&sprites.DifficultyIcon, &sprites.DifficultyIconMask);
  return blocks;
}

TEST(SpriteSheetAsset, CommittedFileIsAFreshBuildOfTheArt) {
  ASSERT_FALSE(CommittedFile().empty()) << "assets/pic/pic.bmp is missing";
  const std::string fresh = EncodeBmp(FreshSheet(), DefaultPalette(), 8, BmpCompression::None);
  EXPECT_TRUE(CommittedFile() == fresh)
      << "assets/pic/pic.bmp is stale: run pathloom-make-sprites assets-src/sprites "
         "assets/pic/pic.bmp";
}

TEST(SpriteSheetAsset, IsAnUncompressedEightBitFileWhoseFirst64ColoursAreTheDefaultPalette) {
  const std::string& file = CommittedFile();
  ASSERT_GE(file.size(), kBmpColourTableOffset + 4 * 64);
  EXPECT_EQ(file.substr(0, 2), "BM");
  EXPECT_EQ(LittleEndian(file, kBmpHeaderSizeField, 4), 40u);
  EXPECT_EQ(LittleEndian(file, kBmpWidthField, 4), static_cast<std::uint32_t>(kSpriteSheetWidth));
  EXPECT_EQ(LittleEndian(file, kBmpHeightField, 4), static_cast<std::uint32_t>(kSpriteSheetHeight));
  EXPECT_EQ(LittleEndian(file, kBmpBitsField, 2), 8u);
  EXPECT_EQ(LittleEndian(file, kBmpCompressionField, 4), 0u);
  // The game takes each table entry's blue, green and red divided by 4 as display colours 0-63.
  for (std::size_t i = 0; i < 64; ++i) {
    const std::size_t at = kBmpColourTableOffset + 4 * i;
    const Rgb6 expected = DefaultPalette()[i];
    EXPECT_EQ(static_cast<std::uint8_t>(file[at]) / 4, expected.Blue) << "entry " << i;
    EXPECT_EQ(static_cast<std::uint8_t>(file[at + 1]) / 4, expected.Green) << "entry " << i;
    EXPECT_EQ(static_cast<std::uint8_t>(file[at + 2]) / 4, expected.Red) << "entry " << i;
  }
}

TEST(SpriteSheetAsset, ShowBitmapDrawsTheSheetAtTenTenAndKeepsTheDefaultColours) {
  TestGame test;
  Game& game = test.game;
  // Spoil the colours the file sets, so that the check sees them set rather than left alone.
  for (std::size_t i = 0; i < 64; ++i) game.Palette[i] = Rgb6{1, 2, 3};
  float x = kSheetLeft;
  float y = kSheetTop;
  ShowBitmap(game, SourcePath("assets/pic/pic.bmp"), x, y);
  EXPECT_EQ(x, kSheetLeft);
  EXPECT_EQ(y, kSheetTop);
  for (std::size_t i = 0; i < 256; ++i) {
    EXPECT_EQ(game.Palette[i].Red, DefaultPalette()[i].Red) << "entry " << i;
    EXPECT_EQ(game.Palette[i].Green, DefaultPalette()[i].Green) << "entry " << i;
    EXPECT_EQ(game.Palette[i].Blue, DefaultPalette()[i].Blue) << "entry " << i;
  }
  for (int sy = 0; sy < kSpriteSheetHeight; ++sy) {
    for (int sx = 0; sx < kSpriteSheetWidth; ++sx) {
      ASSERT_EQ(PixelAt(game, kSheetLeft + sx, kSheetTop + sy), FreshSheet().at(sx, sy))
          << "sheet pixel " << sx << "," << sy;
    }
  }
}

TEST(SpriteSheetAsset, LoadSpritesCutsEveryPictureAndMaskFromTheCommittedFile) {
  TempFolder folder;
  folder.Write("pic/pic.bmp", CommittedFile());
  // The start-up tile set: any small picture will do for the cutting of the sprites.
  folder.Write("pic/plain.txt", SolidPictureText(4, 4, 7));
  TestGame test;
  Game& game = test.game;
  game.tables.ScenarioPicture[4] = "plain";
  LoadSprites(game);

  const auto& slots = SpriteSheetSlots();
  const auto blocks = CutBlocks(game.sprites);
  ASSERT_EQ(blocks.size(), slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const SpriteSlot& slot = slots[i];
    SCOPED_TRACE(slot.name);
    const SpriteBlock& image = *blocks[i].first;
    const SpriteBlock& mask = *blocks[i].second;
    ASSERT_EQ(image.Width, slot.width);
    ASSERT_EQ(image.Height, slot.height);
    ASSERT_EQ(mask.Width, slot.width);
    ASSERT_EQ(mask.Height, slot.height);
    EXPECT_EQ(image.Pixels, SheetRegion(slot.x, slot.y, slot.width, slot.height));
    EXPECT_EQ(mask.Pixels, SheetRegion(slot.maskX, slot.maskY, slot.width, slot.height));
    // Pasting the mask with AND and then the picture with OR shows exactly the picture.
    bool anyOpaque = false;
    for (std::size_t p = 0; p < image.Pixels.size(); ++p) {
      ASSERT_EQ(mask.Pixels[p], image.Pixels[p] != 0 ? kMaskOpaque : kMaskClear) << "pixel " << p;
      anyOpaque = anyOpaque || image.Pixels[p] != 0;
    }
    EXPECT_TRUE(anyOpaque) << "an empty picture";
  }
}

TEST(SpriteSheetAsset, PicturesAvoidTheColoursTheGameChangesAtRunTime) {
  for (const SpriteSlot& slot : SpriteSheetSlots()) {
    for (std::uint8_t colour : SheetRegion(slot.x, slot.y, slot.width, slot.height)) {
      EXPECT_FALSE(colour >= kFirstChangingEntry && colour <= kLastChangingEntry)
          << slot.name << " uses colour " << int{colour};
    }
  }
}

TEST(SpriteSheetAsset, CharactersAreTenDifferentOutlinedFigures) {
  const auto& slots = SpriteSheetSlots();
  std::vector<std::vector<std::uint8_t>> seen;
  for (std::size_t i = 0; i < 10; ++i) {
    const SpriteSlot& slot = slots[i];
    SCOPED_TRACE(slot.name);
    const auto pixels = SheetRegion(slot.x, slot.y, slot.width, slot.height);
    for (const auto& earlier : seen) EXPECT_NE(pixels, earlier);
    seen.push_back(pixels);
    // Every opaque pixel on the rim of the figure is the outline colour, so the figure reads on
    // light and dark tiles alike.
    auto clear = [&](int x, int y) {
      return x < 0 || y < 0 || x >= slot.width || y >= slot.height ||
             FreshSheet().at(slot.x + x, slot.y + y) == 0;
    };
    for (int y = 0; y < slot.height; ++y) {
      for (int x = 0; x < slot.width; ++x) {
        if (clear(x, y)) continue;
        if (clear(x - 1, y) || clear(x + 1, y) || clear(x, y - 1) || clear(x, y + 1)) {
          EXPECT_EQ(FreshSheet().at(slot.x + x, slot.y + y), kOutlineColour)
              << "rim pixel " << x << "," << y;
        }
      }
    }
  }
}

TEST(SpriteSheetAsset, CursorLeavesTheMiddleOfTheCellAndOfEachSideVisible) {
  const SpriteSlot& cursor = SpriteSheetSlots()[10];
  ASSERT_EQ(cursor.name, "cursor");
  // The routes of the tiles run through the middle of the cell and cross its sides in their
  // middles: the cursor covers none of that.
  auto covered = [&](int x, int y) {
    return FreshSheet().at(cursor.maskX + x, cursor.maskY + y) == kMaskOpaque;
  };
  for (int a = 0; a < 30; ++a) {
    for (int b = 10; b < 20; ++b) {
      EXPECT_FALSE(covered(a, b)) << a << "," << b;
      EXPECT_FALSE(covered(b, a)) << b << "," << a;
    }
  }
  // And it does show at the four corners.
  EXPECT_TRUE(covered(0, 1) && covered(28, 1) && covered(1, 28) && covered(28, 28));
}

}  // namespace
