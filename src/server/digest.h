// SHA-256 digests and HMACs, through OpenSSL's libcrypto: the key of a stored session and of a
// deal.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The 32 bytes of the SHA-256 digest of text.
std::array<std::uint8_t, 32> Sha256(std::string_view text);

// The digest as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view text);

// The 32 bytes of HMAC-SHA-256 of text under key.
std::array<std::uint8_t, 32> HmacSha256(std::string_view key, std::string_view text);

// Bytes as lower-case hex digits, two a byte.
std::string HexOf(std::string_view bytes);
