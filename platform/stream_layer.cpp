#include "platform/stream_layer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/runtime_error.h"

namespace tralindo {

namespace {

// Bytes behind a URL: a view into an embedded block, or bytes of our own.
struct Bytes {
  const uint8_t* data = nullptr;
  size_t size = 0;
  std::vector<uint8_t> owned;
};

char16_t LowerAscii(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

// True when text starts with the lower-case ASCII prefix, ignoring case.
bool StartsWithIgnoringCase(const Text& text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (LowerAscii(text[i]) != prefix[i]) return false;
  }
  return true;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  out.clear();
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.insert(out.end(), buffer, buffer + n);
  }
  ::close(fd);
  return true;
}

// minizip reads the archive from memory through these callbacks.
struct MemoryFile {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

voidpf ZCALLBACK MemOpen(voidpf opaque, const void*, int) {
  const auto* source = static_cast<const Bytes*>(opaque);
  return new MemoryFile{source->data, source->size, 0};
}
uLong ZCALLBACK MemRead(voidpf, voidpf stream, void* buf, uLong size) {
  auto* f = static_cast<MemoryFile*>(stream);
  const size_t left = f->size - f->pos;
  const size_t n = size < left ? size : left;
  if (n > 0) std::memcpy(buf, f->data + f->pos, n);
  f->pos += n;
  return static_cast<uLong>(n);
}
uLong ZCALLBACK MemWrite(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T ZCALLBACK MemTell(voidpf, voidpf stream) { return static_cast<MemoryFile*>(stream)->pos; }
long ZCALLBACK MemSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* f = static_cast<MemoryFile*>(stream);
  uint64_t base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
      base = 0;
      break;
    case ZLIB_FILEFUNC_SEEK_CUR:
      base = f->pos;
      break;
    case ZLIB_FILEFUNC_SEEK_END:
      base = f->size;
      break;
    default:
      return -1;
  }
  const uint64_t target = base + offset;
  if (target > f->size) return -1;
  f->pos = static_cast<size_t>(target);
  return 0;
}
int ZCALLBACK MemClose(voidpf, voidpf stream) {
  delete static_cast<MemoryFile*>(stream);
  return 0;
}
int ZCALLBACK MemError(voidpf, voidpf) { return 0; }

// The largest entry the layer reads: far above any entry the program uses
// (the largest is below 1 MiB), far below what would strain the machine.
constexpr uint64_t kMaxEntryBytes = 64u << 20;

// The bytes of the current entry of an open archive. The size and CRC the
// archive declares are not taken on trust: the buffer grows only with the
// data that really comes out of the entry, an entry declaring more than
// kMaxEntryBytes is refused, and the data must match both the declared size
// and the declared CRC.
bool ReadCurrentEntry(unzFile zip, std::vector<uint8_t>& out) {
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    return false;
  if (info.uncompressed_size > kMaxEntryBytes) return false;
  out.clear();
  uLong crc = crc32(0L, Z_NULL, 0);
  uint8_t buffer[65536];
  for (;;) {
    const int n = unzReadCurrentFile(zip, buffer, sizeof buffer);
    if (n < 0) return false;
    if (n == 0) break;
    if (out.size() + static_cast<size_t>(n) > info.uncompressed_size) return false;
    out.insert(out.end(), buffer, buffer + n);
    crc = crc32(crc, buffer, static_cast<uInt>(n));
  }
  return out.size() == info.uncompressed_size && crc == info.crc;
}

// One entry of a zip archive held in memory; the entry name is matched
// without regard to case.
bool ReadZipEntry(const Bytes& archive, const std::string& entry, std::vector<uint8_t>& out) {
  zlib_filefunc64_def functions{};
  functions.zopen64_file = MemOpen;
  functions.zread_file = MemRead;
  functions.zwrite_file = MemWrite;
  functions.ztell64_file = MemTell;
  functions.zseek64_file = MemSeek;
  functions.zclose_file = MemClose;
  functions.zerror_file = MemError;
  functions.opaque = const_cast<Bytes*>(&archive);
  unzFile zip = unzOpen2_64("memory", &functions);
  if (zip == nullptr) return false;
  bool ok = false;
  if (unzLocateFile(zip, entry.c_str(), 2) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
    ok = ReadCurrentEntry(zip, out);
    if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
  }
  unzClose(zip);
  if (!ok) out.clear();
  return ok;
}

}  // namespace

class StreamLayerReader {
 public:
  explicit StreamLayerReader(
      const std::map<std::u16string, std::pair<const uint8_t*, size_t>>& incbins)
      : incbins_(incbins) {}

  bool Open(const Text& url, Bytes& out, int depth = 0) {
    if (depth > 8) return false;
    if (StartsWithIgnoringCase(url, u"incbin::")) {
      const auto it = incbins_.find(url.substr(8));
      if (it == incbins_.end()) return false;
      out.data = it->second.first;
      out.size = it->second.second;
      return true;
    }
    if (StartsWithIgnoringCase(url, u"zip::")) {
      // The archive URL may itself hold "//" (an archive inside an archive:
      // "zip::zip::A//inner.zip//entry"), an entry name never does, so the
      // last "//" is the one that ends the archive URL.
      const Text rest = url.substr(5);
      const size_t split = rest.rfind(u"//");
      if (split == Text::npos) return false;
      Bytes archive;
      if (!Open(rest.substr(0, split), archive, depth + 1)) return false;
      if (!ReadZipEntry(archive, ToUtf8(rest.substr(split + 2)), out.owned)) return false;
      out.data = out.owned.data();
      out.size = out.owned.size();
      return true;
    }
    if (url.empty() || !ReadFile(ToSystemBytes(url), out.owned)) return false;
    out.data = out.owned.data();
    out.size = out.owned.size();
    return true;
  }

 private:
  const std::map<std::u16string, std::pair<const uint8_t*, size_t>>& incbins_;
};

void StreamLayer::RegisterIncbin(const Text& name, const uint8_t* start, size_t length) {
  incbins_[name] = {start, length};
}

std::optional<std::vector<uint8_t>> StreamLayer::ReadAllBytes(const Text& url) {
  Bytes bytes;
  if (!StreamLayerReader(incbins_).Open(url, bytes)) return std::nullopt;
  if (bytes.data == bytes.owned.data()) return std::move(bytes.owned);
  return std::vector<uint8_t>(bytes.data, bytes.data + bytes.size);
}

Text StreamLayer::LoadWholeText(const Text& url) {
  Bytes bytes;
  if (!StreamLayerReader(incbins_).Open(url, bytes))
    throw RuntimeError("Error reading from stream");
  const uint8_t* p = bytes.data;
  const size_t n = bytes.size;
  Text text;
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    text.reserve((n - 2) / 2);
    for (size_t i = 2; i + 1 < n; i += 2)
      text.push_back(static_cast<char16_t>(p[i] | (p[i + 1] << 8)));
  } else if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
    text.reserve((n - 2) / 2);
    for (size_t i = 2; i + 1 < n; i += 2)
      text.push_back(static_cast<char16_t>((p[i] << 8) | p[i + 1]));
  } else if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
    text = FromUtf8(std::string_view(reinterpret_cast<const char*>(p + 3), n - 3));
  } else {
    text.reserve(n);
    for (size_t i = 0; i < n; ++i) text.push_back(static_cast<char16_t>(p[i]));
  }
  return text;
}

int32_t StreamLayer::CopyFileByUrl(const Text& source, const Text& destination, uint32_t mode) {
  Bytes bytes;
  if (!StreamLayerReader(incbins_).Open(source, bytes)) return 0;
  const std::string target = ToSystemBytes(destination);
  if (target.empty()) return 0;
  // Write a new file beside the destination and rename it into place: a file
  // or a link already standing there is replaced, never written through.
  std::string temp = target + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return 0;
  bool ok = ::fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0;
  size_t done = 0;
  while (ok && done < bytes.size) {
    const ssize_t w = ::write(fd, bytes.data + done, bytes.size - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<size_t>(w);
  }
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp.c_str());
  return ok ? 1 : 0;
}

}  // namespace tralindo
