// Whole files: reading an asset into memory, refusing what is not a regular file of sane size,
// and writing an output file in one go.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::size_t kMaxAssetFileBytes = 16u << 20;

// The file's bytes; nothing when it does not exist. Throws FatalError naming the file when it is
// not a regular file, is larger than kMaxAssetFileBytes, cannot be opened ("PATH: cannot open
// the file (REASON)", the system's reason) or cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);
// The rest of a stream, at most kMaxAssetFileBytes. Throws FatalError "NAME: read error" when
// the system fails to read it (also when the stream throws for it) and "NAME: file too large".
std::string ReadStream(std::istream& in, const std::string& name);

// Writes bytes as the whole of the file at path, made or emptied first. Throws FatalError
// "PATH: cannot write the file (the system's reason)" when it cannot be written in full.
void WriteWholeFile(const std::string& path, std::string_view bytes);
