// The built-in 8x8 bitmap font used for messages on the graphics screen.
#pragma once

#include <array>
#include <cstdint>

// Eight rows of the glyph for a character code, top row first, bit 7 the leftmost pixel.
// Codes without a glyph give an empty cell.
const std::array<std::uint8_t, 8>& BuiltinGlyph(unsigned char code);
