// SHA-256 digests, through OpenSSL's libcrypto (see digest.h).
#include "server/digest.h"

#include <openssl/evp.h>

#include <stdexcept>

// Hashes text with one OpenSSL call and throws when it fails or gives a length other than 32, so
// callers get a whole digest or none.
std::array<std::uint8_t, 32> Sha256(std::string_view text) {
  std::array<std::uint8_t, 32> digest{};
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
      length != digest.size()) {
    throw std::runtime_error("SHA-256 failed");
  }
  return digest;
}

std::string Sha256Hex(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t byte : Sha256(text)) {
    // High half first: 175 gives a (10), then f (15).
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}
