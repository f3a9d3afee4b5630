// The sprite sheet pic.bmp: its layout, and building it from text pixel art.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/indexed_image.h"

// The game draws the sheet at (10, 10) and cuts fixed rectangles from it, so every picture has
// a fixed place. Pixels outside every slot are 0.
inline constexpr int kSpriteSheetWidth = 200;
inline constexpr int kSpriteSheetHeight = 70;

// Mask pixels: 0 where the picture is opaque, so that pasting the mask with AND and then the
// picture with OR draws it over any background.
inline constexpr std::uint8_t kMaskOpaque = 0;
inline constexpr std::uint8_t kMaskClear = 255;

// One picture of the sheet, named as its source text names it ("character 3", "cursor",
// "loss 1", "icon"), with the top left of the picture and of its mask on the sheet.
struct SpriteSlot {
  std::string name;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int maskX = 0;
  int maskY = 0;
};

// Characters 1 to 10, cursor, loss 1 and 2, icon: the order the game cuts them in.
const std::vector<SpriteSlot>& SpriteSheetSlots();

// A source text and the name used for it in messages.
struct SourceText {
  std::string name;
  std::string text;
};

// The legend gives one pixel character per line ("K 16 outline": the character, its palette
// index, a note); lines starting with # are comments. Each art text holds pictures, each a
// header line naming its slot ("character 3 cat", "cursor", "loss 2 puff", "icon skull") and
// then exactly as many rows as the slot is high, one legend character per pixel; blank lines
// and # comments may stand between pictures. Every slot must be drawn exactly once. Masks are
// made from the pictures: opaque wherever a pixel is not 0. Bad art throws FatalError naming
// the text and line.
IndexedImage BuildSpriteSheet(const SourceText& legend, const std::vector<SourceText>& art);

// The same from a folder: sourceDir/legend.txt and every other sourceDir/*.txt, by name order.
IndexedImage BuildSpriteSheet(const std::string& sourceDir);
