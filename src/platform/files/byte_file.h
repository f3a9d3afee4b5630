// Byte files read at positions, for the bitmap loader.
#pragma once

#include <cstdint>
#include <string>

struct ByteFile {
  std::string Name;
  std::string Data;
  std::uint64_t Position = 0;  // from 0; FilePosition reports it from 1
};

// A missing file opens as an empty one, so that the reader reports what it finds.
ByteFile OpenByteFile(const std::string& name);
ByteFile ByteFileFromString(std::string name, std::string data);

// count bytes from the current position, or from positionFromOne (1 is the first byte); reading
// past the end throws FatalError naming the file.
std::string ReadBytes(ByteFile& file, std::uint64_t count);
std::string ReadBytes(ByteFile& file, std::uint64_t count, std::uint64_t positionFromOne);
void SeekFile(ByteFile& file, std::uint64_t positionFromOne);
std::uint64_t FilePosition(const ByteFile& file);
std::uint64_t FileSize(const ByteFile& file);
void CloseFile(ByteFile& file);
