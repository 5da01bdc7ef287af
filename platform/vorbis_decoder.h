// Decoding Ogg Vorbis data held in memory (libvorbisfile).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tralindo {

struct DecodedSound {
  int32_t channels = 0;
  int32_t rate = 0;              // frames a second
  std::vector<int16_t> samples;  // interleaved, channels values a frame
  int64_t Frames() const {
    return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0;
  }
};

// The whole stream decoded to 16-bit PCM; nullopt when the bytes are no Ogg Vorbis.
std::optional<DecodedSound> DecodeOggVorbis(const std::vector<uint8_t>& bytes);

}  // namespace tralindo
