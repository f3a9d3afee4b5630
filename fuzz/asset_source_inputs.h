// Feeding arbitrary text to the asset tools' source readers (font source, sprite art, picture and
// tile-set descriptions), with the checks every outcome must pass; shared by their fuzz
// harnesses and the test that replays the seeds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "font/font_source.h"
#include "gfx/gfx.h"
#include "gfx/picture.h"
#include "gfx/vector_font.h"
#include "image/indexed_image.h"
#include "loader_inputs.h"
#include "pictures/picture_description.h"
#include "pictures/picture_encoder.h"
#include "platform/machine/fatal_error.h"
#include "platform/machine/headless_backend.h"
#include "platform/machine/screen_services.h"
#include "platform/files/text_file.h"
#include "pictures/sprite_sheet.h"
#include "tiles/tile_art.h"
#include "tiles/tile_theme.h"

namespace asset_source_inputs {

using loader_inputs::Broken;
using loader_inputs::kLongestInput;
using loader_inputs::NamedMessage;

inline constexpr std::string_view kFontSourceName = "font/fuzz.txt";
inline constexpr std::string_view kSpriteLegendName = "sprites/legend.txt";
inline constexpr std::string_view kPictureDescriptionName = "pictures/fuzz.pic";
inline constexpr std::string_view kTileDescriptionName = "tilesets/fuzz.txt";

// Sprite art input: the legend, then any number of art texts, each after a line "===".
inline constexpr std::string_view kTextBreak = "===";

// The screen pixel's colour before a picture is drawn over it: it varies from pixel to pixel,
// so that a pixel the picture should have left alone, or painted, is told apart.
inline std::uint8_t PatternAt(int x, int y) {
  return static_cast<std::uint8_t>((x * 7 + y * 13) % 256);
}

// The picture file made of an image, drawn by the game at the screen's top left, shows the image
// wherever it is not transparent, and the earlier screen elsewhere and at its top-left pixel.
inline void CheckEncodedPictureDrawsBack(const IndexedImage& image, int transparent) {
  HeadlessBackend backend;
  ScreenServices screen(backend);
  SelectGraphicsMode(screen);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      screen.Frame[static_cast<std::size_t>(y * kScreenWidth + x)] = PatternAt(x, y);
    }
  }
  auto expected = screen.Frame;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if ((x != 0 || y != 0) && image.at(x, y) != transparent) {
        expected[static_cast<std::size_t>(y * kScreenWidth + x)] = image.at(x, y);
      }
    }
  }
  TextFile file = TextFileFromString("pic/encoded.txt", EncodePicture(image, transparent));
  try {
    DrawPictureFile(screen, file, 0, 0);
  } catch (const FatalError& error) {
    Broken(std::string("the game refuses the encoded picture: ") + error.what());
  }
  if (screen.Frame != expected) {
    const auto wrong = static_cast<int>(
        std::mismatch(expected.begin(), expected.end(), screen.Frame.begin()).first -
        expected.begin());
    Broken("the encoded picture differs from its image at (" +
           std::to_string(wrong % kScreenWidth) + ", " + std::to_string(wrong / kScreenWidth) +
           ")");
  }
}

// ---- Font source ---------------------------------------------------------------------------

// The grids of a source that was read: one per code in order, each of the line height's rows of
// one width, and with ink in the leftmost column to start from.
inline void CheckGlyphGrids(const FontSource& font) {
  if (font.lineHeight < 1 || font.lineHeight > kLargestGlyphGrid) Broken("a bad line height");
  if (font.glyphs.size() != static_cast<std::size_t>(kLastFontCode - kFirstFontCode + 1)) {
    Broken("not one glyph per code");
  }
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    const GlyphGrid& glyph = font.glyphs[i];
    if (glyph.code != kFirstFontCode + static_cast<int>(i)) Broken("glyphs out of code order");
    if (static_cast<int>(glyph.rows.size()) != font.lineHeight) Broken("a glyph of other height");
    if (glyph.Width() < 1 || glyph.Width() > kLargestGlyphGrid) Broken("a glyph of bad width");
    for (const std::string& row : glyph.rows) {
      if (row.size() != glyph.rows.front().size()) Broken("a ragged glyph");
      if (row.find_first_not_of(".#") != std::string::npos) Broken("a glyph row of other marks");
    }
    if (GlyphStartRow(glyph) < 0) Broken("a glyph without ink to start from");
  }
}

// Each glyph of the generated font file, drawn by the game's text routine, lights exactly the
// ink pixels of its grid.
inline void CheckFontFileDrawsTheGrids(const FontSource& font, const std::string& fontFile) {
  HeadlessBackend backend;
  Gfx gfx(backend);
  SelectGraphicsMode(gfx);
  TextFile file = TextFileFromString(std::string(loader_inputs::kFontName), fontFile);
  try {
    ReadVectorFont(gfx, file);
  } catch (const FatalError& error) {
    Broken(std::string("the game refuses the generated font: ") + error.what());
  }
  if (gfx.font.LineHeight != static_cast<float>(font.lineHeight)) Broken("a wrong line height");
  constexpr int kLeft = 60;
  constexpr int kTop = 50;
  for (const GlyphGrid& glyph : font.glyphs) {
    if (glyph.code == '&') continue;  // it marks the next character for underlining instead
    std::fill(gfx.Frame.begin(), gfx.Frame.end(), std::uint8_t{0});
    SetTextPosition(gfx, kLeft, kTop);
    SetTextColour(gfx, 9);
    try {
      DrawText(gfx, std::string(1, static_cast<char>(glyph.code)));
    } catch (const FatalError& error) {
      Broken(std::string("a generated glyph does not draw: ") + error.what());
    }
    std::size_t ink = 0;
    for (int y = 0; y < font.lineHeight; ++y) {
      for (int x = 0; x < glyph.Width(); ++x) {
        ink += glyph.Ink(x, y) ? 1 : 0;
        if ((ReadPixel(gfx, kLeft + x, kTop + y) != 0) != glyph.Ink(x, y)) {
          Broken("glyph " + std::to_string(glyph.code) + " misdrawn at (" + std::to_string(x) +
                 ", " + std::to_string(y) + ")");
        }
      }
    }
    const auto lit = static_cast<std::size_t>(
        std::count_if(gfx.Frame.begin(), gfx.Frame.end(), [](std::uint8_t c) { return c != 0; }));
    if (lit != ink) Broken("glyph " + std::to_string(glyph.code) + " draws outside its grid");
  }
}

// "" when the source was read and turned into a font file, else the reader's message. The
// generator must take what the reader took, and its file must draw every grid exactly.
inline std::string RunFontSource(std::string_view bytes) {
  const std::string source(bytes);
  const std::string name(kFontSourceName);
  FontSource font;
  try {
    font = ParseFontSource(source, name);
  } catch (const FatalError& error) {
    return NamedMessage(error, kFontSourceName);
  }
  CheckGlyphGrids(font);
  std::string fontFile;
  try {
    fontFile = GenerateFontFile(source, name);
  } catch (const FatalError& error) {
    Broken(std::string("the generator refuses a source that was read: ") + error.what());
  }
  CheckFontFileDrawsTheGrids(font, fontFile);
  return "";
}

// ---- Sprite art ----------------------------------------------------------------------------

// The texts of a sprite art input: the legend first, then the art texts, named art1.txt, ...
inline std::vector<SourceText> SplitSpriteTexts(std::string_view bytes) {
  std::vector<SourceText> texts{{std::string(kSpriteLegendName), ""}};
  std::size_t begin = 0;
  while (begin < bytes.size()) {
    std::size_t end = bytes.find('\n', begin);
    end = end == std::string_view::npos ? bytes.size() : end + 1;
    const std::string_view line = bytes.substr(begin, end - begin);
    if (line == std::string(kTextBreak) + "\n" || line == kTextBreak) {
      texts.push_back({"sprites/art" + std::to_string(texts.size()) + ".txt", ""});
    } else {
      texts.back().text += line;
    }
    begin = end;
  }
  return texts;
}

// What the sheet must hold: every mask pixel opaque exactly where its picture is not 0, and 0
// wherever no picture or mask lies.
inline void CheckSpriteSheet(const IndexedImage& sheet) {
  if (sheet.width != kSpriteSheetWidth || sheet.height != kSpriteSheetHeight ||
      sheet.pixels.size() != static_cast<std::size_t>(sheet.width * sheet.height)) {
    Broken("a sprite sheet of the wrong size");
  }
  std::vector<bool> covered(sheet.pixels.size(), false);
  for (const SpriteSlot& slot : SpriteSheetSlots()) {
    for (int y = 0; y < slot.height; ++y) {
      for (int x = 0; x < slot.width; ++x) {
        const std::uint8_t mask = sheet.at(slot.maskX + x, slot.maskY + y);
        if (mask != (sheet.at(slot.x + x, slot.y + y) != 0 ? kMaskOpaque : kMaskClear)) {
          Broken(slot.name + ": its mask differs from its picture");
        }
        covered[static_cast<std::size_t>((slot.y + y) * sheet.width + slot.x + x)] = true;
        covered[static_cast<std::size_t>((slot.maskY + y) * sheet.width + slot.maskX + x)] = true;
      }
    }
  }
  for (std::size_t i = 0; i < covered.size(); ++i) {
    if (!covered[i] && sheet.pixels[i] != 0) Broken("a pixel drawn outside every slot");
  }
}

// "" when the sheet was built, else the builder's message, which names one of the texts or
// speaks of the art as a whole.
inline std::string RunSpriteArt(std::string_view bytes) {
  std::vector<SourceText> texts = SplitSpriteTexts(bytes);
  const SourceText legend = texts.front();
  texts.erase(texts.begin());
  IndexedImage sheet;
  try {
    sheet = BuildSpriteSheet(legend, texts);
  } catch (const FatalError& error) {
    const std::string message = error.what();
    bool named = message.starts_with(legend.name + ": ") || message.starts_with("sprite art: ");
    for (const SourceText& art : texts) named = named || message.starts_with(art.name + ": ");
    if (!named) Broken("an error that names no sprite text: " + message);
    return message;
  }
  CheckSpriteSheet(sheet);
  return "";
}

// ---- Picture descriptions ------------------------------------------------------------------

// A file name that stays inside the picture folder: no folder part, not hidden, a .txt ending.
inline bool StaysInItsFolder(const std::string& name) {
  if (name.size() < 5 || name.front() == '.') return false;
  if (name.find_first_of("/\\:") != std::string::npos) return false;
  std::string ending = name.substr(name.size() - 4);
  std::transform(ending.begin(), ending.end(), ending.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return ending == ".txt";
}

// "" when the description was rendered, else its message. A rendered picture names a file in
// its folder, fits the screen, and its picture file draws it back exactly.
inline std::string RunPictureDescription(std::string_view bytes) {
  RenderedPicture picture;
  try {
    picture = RenderPictureDescription(std::string(kPictureDescriptionName), bytes);
  } catch (const FatalError& error) {
    return NamedMessage(error, kPictureDescriptionName);
  }
  if (!StaysInItsFolder(picture.fileName)) Broken("a picture file name leaves its folder");
  const IndexedImage& image = picture.image;
  if (image.width < 1 || image.height < 1 || image.width > kScreenWidth ||
      image.height > kScreenHeight ||
      image.pixels.size() != static_cast<std::size_t>(image.width * image.height)) {
    Broken("a picture larger than the screen or of no size");
  }
  if (picture.transparent < -1 || picture.transparent > 255) Broken("a bad transparent colour");
  CheckEncodedPictureDrawsBack(image, picture.transparent);
  return "";
}

// ---- Tile-set descriptions -----------------------------------------------------------------

// "" when the description was read, else its message. A description that was read draws a whole
// tile-set picture, whose picture file draws it back exactly.
inline std::string RunTileDescription(std::string_view bytes) {
  TileTheme theme;
  try {
    theme = ParseTileTheme(std::string(kTileDescriptionName), std::string(bytes));
  } catch (const FatalError& error) {
    return NamedMessage(error, kTileDescriptionName);
  }
  IndexedImage picture;
  try {
    picture = DrawTileSet(theme);
  } catch (const FatalError& error) {
    Broken(std::string("a description that was read does not draw: ") + error.what());
  }
  if (picture.width != kTileSetWidth || picture.height != kTileSetHeight ||
      picture.pixels.size() != static_cast<std::size_t>(kTileSetWidth * kTileSetHeight)) {
    Broken("a tile-set picture of the wrong size");
  }
  CheckEncodedPictureDrawsBack(picture, -1);
  return "";
}

}  // namespace asset_source_inputs
