// Bytes from the system's random source (getrandom): the keys and secrets the server draws and
// the ids of stored entries.
#pragma once

#include <cstddef>
#include <string>

// `count` random bytes; throws std::runtime_error when the source gives none.
std::string RandomBytes(std::size_t count);

// `count` random bytes as 2 x count lower-case hex digits.
std::string RandomHex(std::size_t count);
