// The BMP loader: 4- and 8-bit images, uncompressed or run-length encoded, with their palette.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/byte_file.h"
#include "platform/machine/screen_services.h"

// Draws the file with its top left at (x, y) and sets display colours 0 to b*b-1 from it. An
// image larger than the screen is drawn from (0, 0) and x and y are set to 0. A refused file
// prints one of the three messages, on the screen and on standard error, and returns. A file
// that ends inside its header, colour table or pixel data throws FatalError naming the file and
// the part it ends in.
void ShowBitmap(ScreenServices& screen, const std::string& name, float& x, float& y);
// The same for a file already opened.
void ShowBitmapFile(ScreenServices& screen, ByteFile& file, float& x, float& y);

// The header fields the loader reads, and its verdict on them.
struct BitmapHeader {
  std::uint32_t DataOffset = 0;
  std::uint32_t HeaderSize = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;  // negative: rows stored top row first
  int BitsPerPixel = 0;
  std::uint32_t Compression = 0;
  // For a refused file: the line ShowBitmap prints, and what is wrong in words (for the asset
  // checker). Both empty when the file is drawn.
  std::string Refusal;
  std::string Fault;
};

// Where the colour table starts: right after the information header, whatever its size.
std::uint64_t ColourTableOffset(const BitmapHeader& header);

// Reads and judges the header. Throws FatalError naming the file when it ends inside the fields
// read; a file of fewer than two bytes is refused as not a bitmap.
BitmapHeader ReadBitmapHeader(ByteFile& file);
