// Reading a whole asset file into memory, refusing what is not a regular file of sane size.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

inline constexpr std::size_t kMaxAssetFileBytes = 16u << 20;

// The file's bytes; nothing when it does not exist. Throws FatalError naming the file when it is
// not a regular file, is larger than kMaxAssetFileBytes or cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);
