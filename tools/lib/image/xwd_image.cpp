// Reading an X window dump (XWD), the form in which Xvfb keeps its screen in a file: what the
// window tests and the window benchmark look at.
#include "image/xwd_image.h"

#include <string>

#include "platform/machine/fatal_error.h"

namespace {

// The header's fields, each 32 bits big-endian, by their place.
enum Field {
  // A field's place times four is its byte offset, so the width at place 4 starts at byte 16.
  kHeaderSize = 0,
  kVersion = 1,
  kFormat = 2,
  kWidth = 4,
  kHeight = 5,
  kByteOrder = 7,
  kBitsPerPixel = 11,
  kRowBytes = 12,
  kRedMask = 14,
  kGreenMask = 15,
  kBlueMask = 16,
  kColours = 19,
  // Counts places, including those not named here; it sets the 100 bytes a dump must have at
  // least.
  kFieldCount = 25,
};
constexpr std::uint32_t kXwdVersion = 7;
constexpr std::uint32_t kZPixmap = 2;
constexpr std::size_t kColourBytes = 12;  // one colour map entry

// Does no bounds check, so ParseXwd tests the length before its first call. The cast to an
// unsigned byte stops values from 0x80 up being sign-extended over the bits already gathered.
std::uint32_t HeaderField(std::string_view bytes, Field field) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value = value << 8 | static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(field) * 4 + i]);
  }
  return value;
}

[[noreturn]] void Refuse(const std::string& what) {
  throw FatalError("not a screen dump (XWD): " + what);
}

}  // namespace

XwdImage ParseXwd(std::string_view bytes) {
  if (bytes.size() < kFieldCount * 4) Refuse("shorter than its header");
  if (HeaderField(bytes, kVersion) != kXwdVersion) Refuse("not of version 7");
  if (HeaderField(bytes, kFormat) != kZPixmap) Refuse("not a Z pixmap");
  const std::uint32_t width = HeaderField(bytes, kWidth);
  const std::uint32_t height = HeaderField(bytes, kHeight);
  // Besides refusing empty screens, this bounds the memory reserved for the pixels below.
  if (width == 0 || height == 0 || width > kLargestXwdSide || height > kLargestXwdSide) {
    Refuse("a size of " + std::to_string(width) + "x" + std::to_string(height));
  }
  const std::uint32_t bits = HeaderField(bytes, kBitsPerPixel);
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    Refuse(std::to_string(bits) + " bits per pixel");
  }
  const std::size_t pixelBytes = bits / 8;
  // Rows may carry padding after their pixels. The check below also makes rowBytes at least 1,
  // which the later division needs.
  const std::size_t rowBytes = HeaderField(bytes, kRowBytes);
  if (rowBytes < pixelBytes * width) Refuse("rows shorter than their pixels");
  // The pixels follow the header, at its own stated size, and the colour map: a header of 160
  // bytes and 256 colours put them at 160 + 3072 = 3232.
  const std::size_t start = static_cast<std::size_t>(HeaderField(bytes, kHeaderSize)) +
                            static_cast<std::size_t>(HeaderField(bytes, kColours)) * kColourBytes;
  // Dividing the remaining bytes by the row size avoids a product of file values that could
  // overflow; start is tested first so the subtraction cannot wrap.
  if (start > bytes.size() || (bytes.size() - start) / rowBytes < height) {
    Refuse("cut short in its pixels");
  }
  XwdImage image;
  image.Width = static_cast<int>(width);
  image.Height = static_cast<int>(height);
  image.BitsPerPixel = static_cast<int>(bits);
  image.RedMask = HeaderField(bytes, kRedMask);
  image.GreenMask = HeaderField(bytes, kGreenMask);
  image.BlueMask = HeaderField(bytes, kBlueMask);
  // Any value other than 1 is read as least significant byte first.
  const bool mostSignificantFirst = HeaderField(bytes, kByteOrder) == 1;
  image.Pixels.reserve(static_cast<std::size_t>(width) * height);
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t at = start + rowBytes * y + pixelBytes * x;
      std::uint32_t pixel = 0;
      for (std::size_t i = 0; i < pixelBytes; ++i) {
        // Bytes are taken from the most significant down in either order: 10 20 30 00 in hex,
        // least significant first, gives 0x00302010.
        const std::size_t byte = mostSignificantFirst ? i : pixelBytes - 1 - i;
        pixel = pixel << 8 | static_cast<std::uint8_t>(bytes[at + byte]);
      }
      image.Pixels.push_back(pixel);
    }
  }
  return image;
}
