// Fuzzing the screen dump (XWD) reader: any bytes give an image whose pixels fill its size, or
// a refusal that says it is not a screen dump.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/machine/fatal_error.h"
#include "image/xwd_image.h"

namespace {

constexpr std::size_t kLongestInput = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLongestInput) return -1;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const XwdImage image = ParseXwd(bytes);
    if (image.Width <= 0 || image.Height <= 0 ||
        image.Pixels.size() != static_cast<std::size_t>(image.Width) * image.Height) {
      std::abort();
    }
  } catch (const FatalError& error) {
    if (std::string_view(error.what()).substr(0, 25) != "not a screen dump (XWD): ") std::abort();
  }
  return 0;
}
