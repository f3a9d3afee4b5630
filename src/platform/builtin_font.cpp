// The built-in 8x8 bitmap font of the screen services.
#include "platform/text_output.h"

const std::array<std::uint8_t, 8>& BuiltinGlyph(unsigned char) {
  static const std::array<std::uint8_t, 8> kEmpty{};
  return kEmpty;
}
