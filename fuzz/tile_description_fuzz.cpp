// Fuzzing the tile-set description reader and the tile-set drawing with arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "asset_source_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > asset_source_inputs::kLongestInput) return -1;
  asset_source_inputs::RunTileDescription(
      std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
