// The BMP loader: header checks, the colour table, uncompressed rows (shrunk when too large to
// show whole) and run-length streams.
#include "gfx/bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "gfx/palette.h"
#include "platform/machine/fatal_error.h"
#include "platform/machine/rounding.h"
#include "platform/files/terminal_text.h"

namespace {

// The file header's 14 bytes come before the information header, whose first field is its size;
// the colour table follows it. Common tools write 40, 108 or 124 bytes.
constexpr std::uint64_t kFileHeaderSize = 14;
constexpr std::uint32_t kSmallestInfoHeader = 40;
constexpr std::uint32_t kRunLength8 = 1;
constexpr std::uint32_t kRunLength4 = 2;

// count bytes at offset (counted from 0); a file too short for them is fatal, and the message
// says which part of the file it ends in.
std::string ReadPart(ByteFile& file, std::uint64_t offset, std::uint64_t count,
                     const char* part) {
  const std::uint64_t size = FileSize(file);
  if (offset > size || count > size - offset) {
    throw FatalError(file.Name + ": file ends inside the " + part);
  }
  return ReadBytes(file, count, offset + 1);
}

std::uint32_t ReadLittleEndian(ByteFile& file, std::uint64_t offset, int size) {
  const std::string bytes = ReadPart(file, offset, static_cast<std::uint64_t>(size), "header");
  std::uint32_t value = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) {
    value = value << 8 | static_cast<unsigned char>(bytes[i]);
  }
  return value;
}

// The colour of pixel px in a stored row of 4 or 8 bits per pixel, high nibble first.
int StoredPixel(const std::string& row, long long px, int bits) {
  if (bits == 8) return static_cast<unsigned char>(row[static_cast<std::size_t>(px)]);
  const auto byte = static_cast<unsigned char>(row[static_cast<std::size_t>(px / 2)]);
  return px % 2 == 0 ? byte >> 4 : byte & 15;
}

// Uncompressed rows. An image within the drawing size (320x200 for 8 bits, 640x480 for 4) is
// drawn pixel for pixel; a larger one is sampled down to that size, so the work never depends
// on the sizes in the header.
void DrawStoredRows(ScreenServices& screen, ByteFile& file, const BitmapHeader& header,
                    std::uint64_t dataStart, std::uint64_t rowBytes) {
  const int bits = header.BitsPerPixel;
  const long long width = header.Width;
  const long long height = std::llabs(static_cast<long long>(header.Height));
  const bool topRowFirst = header.Height < 0;
  auto storedRow = [&](long long py) {
    const long long index = topRowFirst ? py : height - 1 - py;
    return ReadBytes(file, rowBytes, dataStart + static_cast<std::uint64_t>(index) * rowBytes + 1);
  };
  const long long drawWidth = bits == 8 ? kScreenWidth : 2 * kScreenWidth;
  const long long drawHeight = bits == 8 ? kScreenHeight : 480;
  if (width <= drawWidth && height <= drawHeight) {
    for (long long py = 0; py < height; ++py) {
      const std::string row = storedRow(py);
      for (long long px = 0; px < width; ++px) {
        PlotPixel(screen, static_cast<double>(px), static_cast<double>(py),
                  StoredPixel(row, px, bits));
      }
    }
    return;
  }
  // Sample column i and row j of the drawing size from the nearest stored column and row. A
  // single row or column has nothing to spread over and is drawn once.
  const long long columns = width > 1 ? drawWidth : 1;
  const long long rows = height > 1 ? drawHeight : 1;
  for (long long j = 0; j < rows; ++j) {
    const long long py =
        rows > 1 ? RoundHalfEven(static_cast<double>(j) * static_cast<double>(height - 1) /
                                 static_cast<double>(rows - 1))
                 : 0;
    const std::string row = storedRow(py);
    for (long long i = 0; i < columns; ++i) {
      const long long px =
          columns > 1 ? RoundHalfEven(static_cast<double>(i) * static_cast<double>(width - 1) /
                                      static_cast<double>(columns - 1))
                      : 0;
      PlotPixel(screen, static_cast<double>(i), static_cast<double>(j),
                StoredPixel(row, px, bits));
    }
  }
}

// A run-length stream decoded from the bottom row up. Positions are divided by the image's
// size over the drawing size (at least 1). Runs and literals are cut at the end of their row,
// and decoding stops once the position has moved above the top row. Where an image taller than
// the drawing size puts several rows on one screen row, only the top one of them is drawn, the
// one that would be drawn last; the others are read past. So the drawing is bounded by the
// screen and the reading by the file's length.
struct RunLengthDecoder {
  ScreenServices& screen;
  ByteFile& file;
  long long width;
  long long height;
  bool fourBit;
  double scaleX;
  double scaleY;
  long long x = 0;
  long long row = 0;  // rows above the bottom row

  int Next() {
    return static_cast<unsigned char>(
        ReadPart(file, FilePosition(file) - 1, 1, "run-length data")[0]);
  }

  double ScreenY() const { return static_cast<double>(height - 1 - row) / scaleY; }

  bool RowDrawn() const {
    const long long py = height - 1 - row;
    return py == 0 || RoundHalfEven(static_cast<double>(py - 1) / scaleY) != RoundHalfEven(ScreenY());
  }

  long long ScreenColumn(long long i) const {
    return RoundHalfEven(static_cast<double>(x + i) / scaleX);
  }

  // The last of the pixels i to inRow - 1 that lands on the same screen column as pixel i.
  long long LastOnColumn(long long i, long long inRow) const {
    if (scaleX == 1.0) return i;
    const long long column = ScreenColumn(i);
    const long long estimate =
        static_cast<long long>(RoundHalfEven((static_cast<double>(column) + 0.5) * scaleX)) - x;
    long long last = std::clamp<long long>(estimate, i, inRow - 1);
    while (last > i && ScreenColumn(last) > column) --last;
    while (last + 1 < inRow && ScreenColumn(last + 1) == column) ++last;
    return last;
  }

  // The part of count pixels from x that lies in the row, as far as it can be seen. Where an
  // image shrunk to the screen puts several pixels on one screen column only the last of them
  // would show, so only that one is plotted: the work is bounded by the screen's width.
  template <typename Colour>
  void PlotPixels(int count, Colour colour) {
    const long long inRow = std::clamp<long long>(width - x, 0, count);
    const double sy = ScreenY();
    const long long screenRow = RoundHalfEven(sy) + static_cast<long long>(screen.OriginY);
    if (RowDrawn() && screenRow >= screen.ClipTop && screenRow <= screen.ClipBottom) {
      for (long long i = 0; i < inRow;) {
        if (ScreenColumn(i) + static_cast<long long>(screen.OriginX) > screen.ClipRight) break;
        const long long last = LastOnColumn(i, inRow);
        PlotPixel(screen, static_cast<double>(x + last) / scaleX, sy, colour(last));
        i = last + 1;
      }
    }
    x += count;
  }

  void Run(int count, int value) {
    if (fourBit) {
      PlotPixels(count, [value](long long i) { return i % 2 == 0 ? value >> 4 : value & 15; });
      return;
    }
    const long long inRow = std::clamp<long long>(width - x, 0, count);
    if (inRow > 0 && RowDrawn()) {
      const double sy = ScreenY();
      DrawLine(screen, static_cast<double>(x) / scaleX, sy,
               static_cast<double>(x + inRow - 1) / scaleX, sy, value, LineKind::Line);
    }
    x += count;
  }

  // count literal pixels, stored in whole bytes padded to an even number of bytes.
  void Literal(int count) {
    const int bytes = fourBit ? (count + 1) / 2 : count;
    const std::string data = ReadPart(file, FilePosition(file) - 1,
                                      static_cast<std::uint64_t>(bytes + bytes % 2),
                                      "run-length data");
    PlotPixels(count, [&](long long i) {
      return StoredPixel(data, i, fourBit ? 4 : 8);
    });
  }

  void Decode() {
    while (row < height) {
      const int count = Next();
      const int value = Next();
      if (count > 0) {
        Run(count, value);
      } else if (value == 0) {  // end of row
        x = 0;
        ++row;
      } else if (value == 1) {  // end of image
        return;
      } else if (value == 2) {  // move right and up the image
        x += Next();
        row += Next();
      } else {
        Literal(value);
      }
    }
  }
};

}  // namespace

BitmapHeader ReadBitmapHeader(ByteFile& file) {
  BitmapHeader header;
  auto refuse = [&header](std::string message, std::string fault) {
    header.Refusal = std::move(message);
    header.Fault = std::move(fault);
    return header;
  };
  const std::string notBitmap = file.Name + " is NOT a valid bitmap file!";
  if (FileSize(file) < 2) {
    return refuse(notBitmap, FileSize(file) == 0 ? "the file is empty or missing"
                                                 : "the file is too short for a signature");
  }
  if (ReadBytes(file, 2, 1) != "BM") {
    return refuse(notBitmap, "offset 0 (signature): the file does not start with \"BM\"");
  }
  header.DataOffset = ReadLittleEndian(file, 10, 4);
  header.HeaderSize = ReadLittleEndian(file, 14, 4);
  if (header.HeaderSize == 12 || header.HeaderSize == 64) {
    return refuse(file.Name + " is an OS/2 version bitmap file!",
                  "offset 14 (header size): " + std::to_string(header.HeaderSize) +
                      " marks the OS/2 layout");
  }
  header.Width = static_cast<std::int32_t>(ReadLittleEndian(file, 18, 4));
  header.Height = static_cast<std::int32_t>(ReadLittleEndian(file, 22, 4));
  header.BitsPerPixel = static_cast<int>(ReadLittleEndian(file, 28, 2));
  header.Compression = ReadLittleEndian(file, 30, 4);
  if (header.BitsPerPixel != 4 && header.BitsPerPixel != 8) {
    return refuse("File is NOT an 8-bit or 4-bit bitmap file!",
                  "offset 28 (bits per pixel): " + std::to_string(header.BitsPerPixel) +
                      " bits per pixel, only 4 and 8 can be drawn");
  }
  if (header.Width <= 0) {
    return refuse(notBitmap,
                  "offset 18 (width): " + std::to_string(header.Width) + " is not a positive width");
  }
  if (header.Height == 0 || header.Height == std::numeric_limits<std::int32_t>::min()) {
    return refuse(notBitmap, "offset 22 (height): " + std::to_string(header.Height) +
                                 " gives no number of rows");
  }
  const bool runLength =
      header.Compression == kRunLength8 || header.Compression == kRunLength4;
  if (runLength && header.BitsPerPixel != (header.Compression == kRunLength8 ? 8 : 4)) {
    return refuse(notBitmap, "offset 30 (compression): run-length " +
                                 std::string(header.Compression == kRunLength8 ? "8" : "4") +
                                 "-bit data in a " + std::to_string(header.BitsPerPixel) +
                                 "-bit image");
  }
  if (runLength && header.Height < 0) {
    return refuse(notBitmap, "offset 22 (height): " + std::to_string(header.Height) +
                                 ", but run-length rows cannot be stored top row first");
  }
  if (header.HeaderSize < kSmallestInfoHeader) {
    return refuse(notBitmap, "offset 14 (header size): " + std::to_string(header.HeaderSize) +
                                 " bytes, less than the 40 of the fields read");
  }
  if (header.DataOffset != 0 && header.DataOffset < ColourTableOffset(header)) {
    return refuse(notBitmap, "offset 10 (data offset): " + std::to_string(header.DataOffset) +
                                 " lies inside the headers of " +
                                 std::to_string(ColourTableOffset(header)) + " bytes");
  }
  return header;
}

std::uint64_t ColourTableOffset(const BitmapHeader& header) {
  return kFileHeaderSize + header.HeaderSize;
}

void ShowBitmap(ScreenServices& screen, const std::string& name, float& x, float& y) {
  ByteFile file = OpenByteFile(name);
  ShowBitmapFile(screen, file, x, y);
}

void ShowBitmapFile(ScreenServices& screen, ByteFile& file, float& x, float& y) {
  // However the drawing ends, the file is closed and drawing is no longer clipped to the image.
  struct Finish {
    ScreenServices& screen;
    ByteFile& file;
    ~Finish() {
      CloseFile(file);
      ResetViewport(screen);
    }
  } finish{screen, file};

  const BitmapHeader header = ReadBitmapHeader(file);
  if (!header.Refusal.empty()) {
    // The next drawing soon covers the line on the screen; the terminal keeps it.
    PrintLine(screen, header.Refusal);
    PrintWarning(header.Refusal);
    return;
  }
  const int bits = header.BitsPerPixel;
  const long long width = header.Width;
  const long long height = std::llabs(static_cast<long long>(header.Height));
  const bool runLength = header.Compression == kRunLength8 || header.Compression == kRunLength4;

  // Everything the drawing needs is checked to be in the file before the screen is touched.
  const std::uint64_t size = FileSize(file);
  const std::uint64_t tableOffset = ColourTableOffset(header);
  if (size < tableOffset) throw FatalError(file.Name + ": file ends inside the header");
  const std::uint64_t tableBytes = 4u * static_cast<std::uint64_t>(bits * bits);
  const std::string table = ReadPart(file, tableOffset, tableBytes, "colour table");
  const std::uint64_t dataStart =
      header.DataOffset != 0 ? header.DataOffset : tableOffset + tableBytes;
  if (dataStart >= size) {
    throw FatalError(file.Name + ": the pixel data at offset " + std::to_string(dataStart) +
                     " lies past the end of the file (" + std::to_string(size) + " bytes)");
  }
  const std::uint64_t rowBytes =
      (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bits) + 31) / 32 * 4;
  if (!runLength && rowBytes > (size - dataStart) / static_cast<std::uint64_t>(height)) {
    throw FatalError(file.Name + ": file ends inside the pixel rows");
  }

  if (width > 318 || height > 198) {
    x = 0;
    y = 0;
    SetViewport(screen, 0, 0, kScreenWidth - 1, kScreenHeight - 2, false);
  } else {
    SetViewport(screen, x, y, x + static_cast<float>(width), y + static_cast<float>(height),
                true);
  }
  // Entries of blue, green, red and a spare byte, 8-bit levels made 6-bit.
  for (int i = 0; i < bits * bits; ++i) {
    auto level = [&](int k) {
      return static_cast<unsigned char>(table[static_cast<std::size_t>(4 * i + k)]) / 4;
    };
    SetPaletteEntry(screen, i, level(2), level(1), level(0));
  }
  if (!runLength) {
    DrawStoredRows(screen, file, header, dataStart, rowBytes);
    return;
  }
  const bool fourBit = bits == 4;
  SeekFile(file, dataStart + 1);
  RunLengthDecoder decoder{screen,
                           file,
                           width,
                           height,
                           fourBit,
                           std::max(1.0, static_cast<double>(width) / (fourBit ? 640.0 : 320.0)),
                           std::max(1.0, static_cast<double>(height) / (fourBit ? 480.0 : 200.0))};
  decoder.Decode();
}
