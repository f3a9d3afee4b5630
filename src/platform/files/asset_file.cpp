// Whole files: reading an asset into memory and writing an output file (see asset_file.h).
#include "platform/files/asset_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/machine/fatal_error.h"

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(status)) return std::nullopt;
  if (!std::filesystem::is_regular_file(status)) {
    throw FatalError(path + ": not a regular file");
  }
  const auto size = std::filesystem::file_size(path, error);
  if (error) throw FatalError(path + ": cannot read the file size");
  if (size > kMaxAssetFileBytes) {
    throw FatalError(path + ": file too large (" + std::to_string(size) + " bytes, at most " +
                     std::to_string(kMaxAssetFileBytes) + ")");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FatalError(path + ": cannot open the file (" + std::strerror(errno) + ")");
  return ReadStream(in, path);
}

std::string ReadStream(std::istream& in, const std::string& name) {
  // istream::read turns a failing read of the system into the bad state instead of letting the
  // stream buffer's exception out, unless the caller asked the stream for exceptions.
  std::string data;
  char chunk[65536];
  try {
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
      data.append(chunk, static_cast<std::size_t>(in.gcount()));
      // A file the system sizes as 0 (or that grows) is bounded here too.
      if (data.size() > kMaxAssetFileBytes) {
        throw FatalError(name + ": file too large (more than " +
                         std::to_string(kMaxAssetFileBytes) + " bytes)");
      }
    }
  } catch (const std::ios_base::failure&) {
    throw FatalError(name + ": read error");
  }
  if (in.bad()) throw FatalError(name + ": read error");
  return data;
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  // The stream's open, write and close leave the system's reason in errno when they fail.
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    const int reason = errno;
    throw FatalError(path + ": cannot write the file" +
                     (reason != 0 ? std::string(" (") + std::strerror(reason) + ")" : std::string()));
  }
}
