// Fuzz target: the PNG loader over any bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const auto image = tralindo::DecodePng(bytes);
  // A picture holds one pixel for every place of its size.
  if (image != nullptr && image->Pixels().size() != static_cast<size_t>(image->Width()) *
                                                        static_cast<size_t>(image->Height())) {
    __builtin_trap();
  }
  return 0;
}
