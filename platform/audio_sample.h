// A buffer of audio frames in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tralindo {

struct AudioSample {
  int32_t frames = 0;
  int32_t hertz = 0;
  int32_t format = 0;  // 2: 16-bit little-endian mono, two bytes a frame
  std::vector<uint8_t> samples;
};

// A sample buffer of that many frames; format 2 is 16-bit mono.
inline std::shared_ptr<AudioSample> NewAudioSample(int32_t frames, int32_t hertz, int32_t format) {
  auto sample = std::make_shared<AudioSample>();
  sample->frames = frames;
  sample->hertz = hertz;
  sample->format = format;
  const int32_t bytesPerFrame = format == 2 ? 2 : 4;
  sample->samples.resize(static_cast<size_t>(frames) * static_cast<size_t>(bytesPerFrame));
  return sample;
}

}  // namespace tralindo
