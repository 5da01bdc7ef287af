// Fuzz target: the Ogg Vorbis decoder over any bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/vorbis_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const auto sound = tralindo::DecodeOggVorbis(bytes);
  // A sound holds whole frames.
  if (sound.has_value() &&
      (sound->channels <= 0 || sound->samples.size() % static_cast<size_t>(sound->channels) != 0)) {
    __builtin_trap();
  }
  return 0;
}
