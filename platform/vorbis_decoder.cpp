#include "platform/vorbis_decoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tralindo {

namespace {

// A Vorbis audio packet can be as short as one byte plus its one lacing byte
// and yields at most 4,096 frames (half of the largest block), so no stream
// holds more than about 2,048 frames a byte; twice that leaves room.
constexpr uint64_t kMaxFramesPerByte = 4096;
// Music at ordinary bit rates holds a few frames a byte; the first
// reservation covers that generously and grows only with real samples.
constexpr uint64_t kReservedFramesPerByte = 64;

// A read position in a block of bytes, handed to libvorbisfile as its stream.
struct MemoryStream {
  const uint8_t* data;
  size_t size;
  size_t position;
};

size_t ReadMemory(void* destination, size_t size, size_t count, void* source) {
  auto* stream = static_cast<MemoryStream*>(source);
  if (size == 0 || count == 0) return 0;
  const size_t left = stream->size - stream->position;
  const size_t items = std::min(count, left / size);
  if (items == 0) return 0;
  std::memcpy(destination, stream->data + stream->position, items * size);
  stream->position += items * size;
  return items;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
  auto* stream = static_cast<MemoryStream*>(source);
  ogg_int64_t base = 0;
  switch (whence) {
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = static_cast<ogg_int64_t>(stream->position);
      break;
    case SEEK_END:
      base = static_cast<ogg_int64_t>(stream->size);
      break;
    default:
      return -1;
  }
  const ogg_int64_t target = base + offset;
  if (target < 0 || target > static_cast<ogg_int64_t>(stream->size)) return -1;
  stream->position = static_cast<size_t>(target);
  return 0;
}

long TellMemory(void* source) {
  return static_cast<long>(static_cast<MemoryStream*>(source)->position);
}

}  // namespace

std::optional<DecodedSound> DecodeOggVorbis(const std::vector<uint8_t>& bytes) {
  MemoryStream stream{bytes.data(), bytes.size(), 0};
  const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
  OggVorbis_File file;
  if (ov_open_callbacks(&stream, &file, nullptr, 0, callbacks) != 0) return std::nullopt;

  const vorbis_info* info = ov_info(&file, -1);
  if (info == nullptr || info->channels <= 0 || info->rate <= 0) {
    ov_clear(&file);
    return std::nullopt;
  }
  DecodedSound sound;
  sound.channels = info->channels;
  sound.rate = static_cast<int32_t>(info->rate);
  // The declared length comes from the granule position of the last page,
  // which damaged data can set to anything (2^62, say). A length the bytes
  // cannot hold makes the stream unusable; a plausible one only sizes the
  // first reservation, and the samples come from what really decodes.
  const ogg_int64_t total = ov_pcm_total(&file, -1);
  if (total < 0 || static_cast<uint64_t>(total) > bytes.size() * kMaxFramesPerByte) {
    ov_clear(&file);
    return std::nullopt;
  }
  const uint64_t reserved =
      std::min<uint64_t>(static_cast<uint64_t>(total), bytes.size() * kReservedFramesPerByte);
  sound.samples.reserve(static_cast<size_t>(reserved) * static_cast<size_t>(sound.channels));

  // 16-bit signed little-endian samples, channels interleaved; a hole in the
  // data (OV_HOLE) is skipped, any other error makes the data unusable.
  char buffer[8192];
  int section = 0;
  bool ok = true;
  for (;;) {
    const long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
    if (got == 0) break;
    if (got == OV_HOLE) continue;
    if (got < 0) {
      ok = false;
      break;
    }
    // A chained stream whose later part has another layout cannot be one sound.
    const vorbis_info* part = ov_info(&file, section);
    if (part == nullptr || part->channels != sound.channels || part->rate != sound.rate) {
      ok = false;
      break;
    }
    const size_t values = static_cast<size_t>(got) / 2;
    for (size_t i = 0; i < values; ++i) {
      const auto lo = static_cast<uint8_t>(buffer[2 * i]);
      const auto hi = static_cast<uint8_t>(buffer[2 * i + 1]);
      sound.samples.push_back(static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8))));
    }
  }
  ov_clear(&file);
  if (!ok) return std::nullopt;
  return sound;
}

}  // namespace tralindo
