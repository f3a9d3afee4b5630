// Bytes from the system's random source (see random_bytes.h).
#include "server/random_bytes.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

#include "server/digest.h"

// Calls getrandom until `count` bytes are filled, because one call may give fewer or be
// interrupted by a signal, which is simply tried again. RandomHex writes bytes drawn the same way
// as hex.
std::string RandomBytes(std::size_t count) {
  std::string bytes(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = getrandom(bytes.data() + done, count - done, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw std::runtime_error("the system's random source gives nothing");
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

std::string RandomHex(std::size_t count) { return HexOf(RandomBytes(count)); }
