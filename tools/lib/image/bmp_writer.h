// Writing indexed images as BMP files (4 or 8 bits, uncompressed or run-length encoded), and
// the pieces that tests and fuzz seeds use to build files with chosen faults.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "image/indexed_image.h"
#include "platform/machine/screen_services.h"

// The values of the header's compression field.
enum class BmpCompression : std::uint32_t { None = 0, Rle8 = 1, Rle4 = 2 };

// Byte offsets of the header fields, for patching.
inline constexpr std::size_t kBmpDataOffsetField = 10;   // 4 bytes
inline constexpr std::size_t kBmpHeaderSizeField = 14;   // 4 bytes
inline constexpr std::size_t kBmpWidthField = 18;        // 4 bytes, signed
inline constexpr std::size_t kBmpHeightField = 22;       // 4 bytes, signed
inline constexpr std::size_t kBmpBitsField = 28;         // 2 bytes
inline constexpr std::size_t kBmpCompressionField = 30;  // 4 bytes
inline constexpr std::size_t kBmpColourTableOffset = 54;

// A whole BMP file: the 14-byte file header, a 40-byte information header, a colour table of
// 2^bitsPerPixel entries (the 6-bit levels written times 4), then the rows, bottom row first.
// bitsPerPixel is 4 or 8; Rle8 goes with 8 bits and Rle4 with 4. A 4-bit file keeps the low
// four bits of each index. Throws FatalError for any other combination.
std::string EncodeBmp(const IndexedImage& image, const std::array<Rgb6, 256>& palette,
                      int bitsPerPixel, BmpCompression compression);

// The headers and colour table of EncodeBmp around pixel data given byte for byte: hand-made
// run-length streams, rows of any length. The fields hold exactly the arguments, and the data
// offset points right after the colour table.
std::string WrapBmpPixelData(std::int32_t width, std::int32_t height, int bitsPerPixel,
                             std::uint32_t compression, const std::array<Rgb6, 256>& palette,
                             const std::string& pixelData);

// A file of EncodeBmp or WrapBmpPixelData with its information header grown to headerSize bytes
// (at least 40), as newer tools write it: zeros after the 40 bytes of fields, the colour table
// and the rows moved along, the header size, file size and data offset fields set to match.
std::string WithInfoHeaderSize(const std::string& file, std::uint32_t headerSize);

// Overwrites the little-endian field of size bytes (2 or 4) at offset: a file with one broken
// field. Throws FatalError when the field does not lie inside the file.
void PatchBmpField(std::string& file, std::size_t offset, int size, std::uint32_t value);
