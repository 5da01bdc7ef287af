// Files of the source tree that tests read: the assets and the fixtures.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tralindo::testing {

// The root of the source tree: TRALINDO_SOURCE_DIR, which CTest sets, else
// found from this header's place (tests/support/).
inline std::filesystem::path SourceDir() {
  if (const char* dir = std::getenv("TRALINDO_SOURCE_DIR"); dir != nullptr && *dir != '\0') {
    return dir;
  }
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

// All bytes of a file below the source root; empty when it cannot be read.
inline std::vector<uint8_t> ReadSourceFile(const std::filesystem::path& relative) {
  std::ifstream in(SourceDir() / relative, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tralindo::testing
