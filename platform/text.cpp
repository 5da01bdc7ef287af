#include "platform/text.h"

namespace tralindo {

namespace {

// The code point of the well-formed UTF-8 sequence at utf8[i] and its length
// in bytes; length 0 when the byte at i starts no well-formed sequence (a
// stray continuation byte, a lead byte whose continuation bytes are missing
// or wrong, an overlong form, a surrogate, or a value above U+10FFFF).
struct Decoded {
  char32_t cp = 0;
  size_t len = 0;
};

Decoded DecodeAt(std::string_view utf8, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(utf8[i + k]); };
  const unsigned char c = byte(0);
  if (c < 0x80) return {c, 1};
  size_t len = 0;
  char32_t cp = 0;
  // The range the second byte must lie in; narrower than 80..BF where the
  // lead byte alone would allow an overlong form, a surrogate or a value
  // beyond U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1Fu;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0Fu;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07u;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  if (i + len > utf8.size()) return {};
  for (size_t k = 1; k < len; ++k) {
    const unsigned char next = byte(k);
    const unsigned char min = k == 1 ? low : 0x80;
    const unsigned char max = k == 1 ? high : 0xBF;
    if (next < min || next > max) return {};
    cp = (cp << 6) | (next & 0x3Fu);
  }
  return {cp, len};
}

void AppendCodePoint(Text& out, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

// Decodes UTF-8; each byte that starts no well-formed sequence becomes the
// code unit that invalid(byte) gives, and decoding goes on at the next byte.
template <typename Invalid>
Text DecodeUtf8(std::string_view utf8, Invalid invalid) {
  Text out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const Decoded d = DecodeAt(utf8, i);
    if (d.len == 0) {
      out.push_back(invalid(static_cast<unsigned char>(utf8[i])));
      ++i;
    } else {
      AppendCodePoint(out, d.cp);
      i += d.len;
    }
  }
  return out;
}

// Encodes 16-bit text as UTF-8; an unpaired surrogate u becomes the bytes
// that unpaired(u, out) appends.
template <typename Unpaired>
std::string EncodeUtf8(const Text& text, Unpaired unpaired) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      unpaired(text[i], out);
      continue;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

constexpr char16_t kReplacement = 0xFFFD;
// A byte b of a system string that is no UTF-8 is kept in the text as the
// unpaired low surrogate kEscapeBase + b (b is 80..FF: every ASCII byte is
// valid UTF-8), which no decoded text holds otherwise.
constexpr char16_t kEscapeBase = 0xDC00;

void AppendReplacement(char16_t, std::string& out) { out += "\xEF\xBF\xBD"; }

}  // namespace

Text FromUtf8(std::string_view utf8) {
  return DecodeUtf8(utf8, [](unsigned char) { return kReplacement; });
}

std::string ToUtf8(const Text& text) { return EncodeUtf8(text, AppendReplacement); }

Text FromSystemBytes(std::string_view bytes) {
  return DecodeUtf8(bytes, [](unsigned char b) { return static_cast<char16_t>(kEscapeBase + b); });
}

std::string ToSystemBytes(const Text& text) {
  return EncodeUtf8(text, [](char16_t unit, std::string& out) {
    if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
      out.push_back(static_cast<char>(unit - kEscapeBase));
    } else {
      AppendReplacement(unit, out);
    }
  });
}

Text StringFromInt(int32_t value) {
  const std::string s = std::to_string(value);
  return Text(s.begin(), s.end());
}

int StringCompare(const Text& a, const Text& b) { return a.compare(b); }

Text LeftString(const Text& text, int n) {
  if (n <= 0) return Text();
  return text.substr(0, static_cast<size_t>(n));
}

Text MidString(const Text& text, int position, int length) {
  if (position < 1) {
    if (length >= 0) length += position - 1;
    position = 1;
  }
  const auto start = static_cast<size_t>(position - 1);
  if (start >= text.size() || length == 0) return Text();
  if (length < 0) return text.substr(start);
  return text.substr(start, static_cast<size_t>(length));
}

int FindInString(const Text& text, const Text& part, int start) {
  if (start < 1) start = 1;
  const auto pos = text.find(part, static_cast<size_t>(start - 1));
  return pos == Text::npos ? 0 : static_cast<int>(pos) + 1;
}

Text UpperCaseString(const Text& text) {
  Text out = text;
  for (auto& ch : out) {
    // a..z, and the Latin-1 letters but the division sign: 32 below.
    if ((ch >= u'a' && ch <= u'z') || (ch >= 0xE0 && ch <= 0xFE && ch != 0xF7)) {
      ch = static_cast<char16_t>(ch - 32);
    } else if (ch >= 0x100 && ch <= 0x17F && ch != 0x131 && ch != 0x138 && ch != 0x149 &&
               ch != 0x17F) {
      // Latin Extended-A pairs: upper case is the even code in most ranges, the
      // odd one in 0x139..0x148 and 0x179..0x17E.
      const bool oddUpper = (ch >= 0x139 && ch <= 0x148) || (ch >= 0x179 && ch <= 0x17E);
      if (oddUpper ? (ch % 2 == 0) : (ch % 2 == 1)) ch = static_cast<char16_t>(ch - 1);
    }
  }
  return out;
}

}  // namespace tralindo
