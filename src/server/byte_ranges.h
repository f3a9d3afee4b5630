// A Range header read against a file's size: one range is served as a part (206), a range past
// the file's end is unsatisfiable (416), and anything else (no header, several ranges, a header
// that cannot be read) is the whole file once (200), so that no request can make the server
// build an answer larger than the file.
#pragma once

#include <cstdint>
#include <string_view>

// What to send of a file of `size` bytes.
struct ByteRange {
  enum class Kind { Whole, Part, Unsatisfiable };
  Kind Answer = Kind::Whole;
  std::uint64_t First = 0;  // the part's first byte, for Part
  std::uint64_t Last = 0;   // the part's last byte, for Part
};

// The answer to a Range header (empty when there is none) for a file of `size` bytes.
ByteRange ReadByteRange(std::string_view header, std::uint64_t size);
