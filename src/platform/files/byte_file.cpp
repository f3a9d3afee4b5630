// Byte files read at positions, for the bitmap loader.
#include "platform/files/byte_file.h"

#include "platform/files/asset_file.h"
#include "platform/machine/fatal_error.h"

// Serves reads at positions from a file held whole in memory: opening fills Data once, then seeks
// and reads only move Position. Callers count positions from 1, Position from 0.
ByteFile OpenByteFile(const std::string& name) {
  auto data = ReadWholeFile(name);
  return ByteFileFromString(name, data ? std::move(*data) : std::string());
}

ByteFile ByteFileFromString(std::string name, std::string data) {
  return ByteFile{std::move(name), std::move(data), 0};
}

std::string ReadBytes(ByteFile& file, std::uint64_t count) {
  const std::uint64_t size = file.Data.size();
  // Comparing count with what is left, instead of adding it to Position, keeps a huge count from
  // wrapping round; the first test keeps the subtraction from wrapping.
  if (file.Position > size || count > size - file.Position) {
    throw FatalError(file.Name + ": input past end of file (reading " + std::to_string(count) +
                     " bytes at offset " + std::to_string(file.Position) + " of " +
                     std::to_string(size) + ")");
  }
  std::string bytes = file.Data.substr(static_cast<std::size_t>(file.Position),
                                       static_cast<std::size_t>(count));
  file.Position += count;
  return bytes;
}

std::string ReadBytes(ByteFile& file, std::uint64_t count, std::uint64_t positionFromOne) {
  SeekFile(file, positionFromOne);
  return ReadBytes(file, count);
}

void SeekFile(ByteFile& file, std::uint64_t positionFromOne) {
  // 0 and 1 both mean the first byte. A seek past the end is accepted here; the next read reports
  // it.
  file.Position = positionFromOne == 0 ? 0 : positionFromOne - 1;
}

std::uint64_t FilePosition(const ByteFile& file) { return file.Position + 1; }

std::uint64_t FileSize(const ByteFile& file) { return file.Data.size(); }

void CloseFile(ByteFile& file) {
  file.Data.clear();
  file.Data.shrink_to_fit();
  file.Position = 0;
}
