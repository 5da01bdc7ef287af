#include "platform/vorbis_decoder.h"

namespace tralindo {
std::optional<DecodedSound> DecodeOggVorbis(const std::vector<uint8_t>&) { return std::nullopt; }
}  // namespace tralindo
