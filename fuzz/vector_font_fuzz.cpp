// Fuzzing the vector font reader and the text drawn with it with arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "loader_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > loader_inputs::kLongestInput) return -1;
  loader_inputs::RunVectorFont(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
