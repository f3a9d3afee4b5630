// Feeding arbitrary bytes to the picture, font and tile-set readers, with the checks every
// outcome must pass; shared by their fuzz harnesses and the test that replays the seeds.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "game/tables.h"
#include "gfx/picture.h"
#include "gfx/vector_font.h"
#include "platform/machine/fatal_error.h"
#include "platform/machine/headless_backend.h"

namespace loader_inputs {

// Larger inputs only slow the fuzzer down; the readers bound their work by the input anyway.
inline constexpr std::size_t kLongestInput = 1 << 16;

inline constexpr std::string_view kPictureName = "pic/fuzz.txt";
inline constexpr std::string_view kFontName = "fuzz.FNT";
inline constexpr std::string_view kTileSetName = "tileset.dat";

// A broken check is thrown as something other than FatalError, which the fuzzer reports as a
// crash and a test as an unexpected exception.
[[noreturn]] inline void Broken(const std::string& what) { throw std::logic_error(what); }

// Every report of a bad file starts with the file's name.
inline std::string NamedMessage(const FatalError& error, std::string_view name) {
  const std::string message = error.what();
  if (!message.starts_with(std::string(name) + ": ")) {
    Broken("an error that does not name " + std::string(name) + ": " + message);
  }
  return message;
}

// "" when the picture was drawn, else its error message. It is drawn twice, inside the screen
// and touching its bottom-right corner; each time its top-left pixel must keep its colour.
inline std::string RunPicture(std::string_view bytes) {
  HeadlessBackend backend;
  ScreenServices screen(backend);
  SelectGraphicsMode(screen);
  for (const auto& [x, y] : {std::pair{45, 35}, std::pair{300, 190}}) {
    PlotPixel(screen, x, y, 9);
    TextFile file = TextFileFromString(std::string(kPictureName), std::string(bytes));
    try {
      DrawPictureFile(screen, file, x, y);
    } catch (const FatalError& error) {
      return NamedMessage(error, kPictureName);
    }
    if (ReadPixel(screen, x, y) != 9 || screen.Colour != 9) {
      Broken("the top-left pixel or the colour was not restored");
    }
  }
  return "";
}

// "" when the font was read, else its error message. A font that was read draws every glyph
// plain and bold, alone and underlined; a glyph whose commands break the syntax stops with the
// interpreter's message, which is allowed, but each line must move down by one line height.
inline std::string RunVectorFont(std::string_view bytes) {
  HeadlessBackend backend;
  Gfx gfx(backend);
  SelectGraphicsMode(gfx);
  TextFile file = TextFileFromString(std::string(kFontName), std::string(bytes));
  try {
    ReadVectorFont(gfx, file);
  } catch (const FatalError& error) {
    return NamedMessage(error, kFontName);
  }
  for (int code = 32; code <= 127; ++code) {
    const std::string glyph(1, static_cast<char>(code));
    for (const std::string& text : {glyph, "x&" + glyph + "y"}) {
      for (const float bold : {0.0f, 1.0f}) {
        gfx.text.TextBold = bold;
        SetTextPosition(gfx, 150, 90);
        const float below = gfx.text.TextY + (gfx.font.LineHeight + gfx.font.LineGap);
        try {
          DrawText(gfx, text);
        } catch (const FatalError&) {
          continue;
        }
        if (gfx.text.TextY != below || gfx.text.TextX != 150) Broken("DrawText misplaced a line");
        TextWidth(gfx, text);
      }
    }
  }
  return "";
}

// "" when twelve records were read, else the error message.
inline std::string RunTileSet(std::string_view bytes) {
  Tables tables;
  TextFile file = TextFileFromString(std::string(kTileSetName), std::string(bytes));
  try {
    ReadTileSet(tables, file);
  } catch (const FatalError& error) {
    return NamedMessage(error, kTileSetName);
  }
  return "";
}

}  // namespace loader_inputs
