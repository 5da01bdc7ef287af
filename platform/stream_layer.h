// The stream layer: URLs with schemes, matched without regard to case.
//   "incbin::NAME"            a block embedded in the executable (RegisterIncbin)
//   "zip::ARCHIVE-URL//ENTRY" an entry of a zip archive that ARCHIVE-URL opens;
//                             entry names are matched without regard to case;
//                             the last "//" ends ARCHIVE-URL, which may itself
//                             be a "zip::" URL (an archive inside an archive)
//   anything else             a file path, handed to the file system byte for
//                             byte (see ToSystemBytes)
// An entry is read only when its data matches the size and CRC it declares,
// and at most 64 MiB of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"

namespace tralindo {

class StreamLayer {
 public:
  // Makes the block readable as "incbin::" + name. The block must outlive the layer.
  void RegisterIncbin(const Text& name, const uint8_t* start, size_t length);
  // All bytes behind the URL; nullopt when it does not open.
  std::optional<std::vector<uint8_t>> ReadAllBytes(const Text& url);
  // The whole text behind the URL: a byte-order mark selects UTF-16 LE, UTF-16
  // BE or UTF-8 and is left out; without a mark each byte is one character.
  // Throws RuntimeError("Error reading from stream") when the URL does not open.
  Text LoadWholeText(const Text& url);
  // Copies all bytes from the source URL into a new file at the destination
  // path, created with the given permission bits; an existing file, or a link,
  // at the destination is replaced, never followed. 1 when copied, else 0.
  int32_t CopyFileByUrl(const Text& source, const Text& destination, uint32_t mode = 0600);

 private:
  std::map<std::u16string, std::pair<const uint8_t*, size_t>> incbins_;
};

}  // namespace tralindo
