// The resource archive built into the executable (libtralindo_archive).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
extern const uint8_t tralindo_archive_begin[];
extern const uint8_t tralindo_archive_end[];
}

namespace tralindo {

inline const uint8_t* EmbeddedArchiveData() { return tralindo_archive_begin; }
inline size_t EmbeddedArchiveSize() {
  return static_cast<size_t>(tralindo_archive_end - tralindo_archive_begin);
}

}  // namespace tralindo
