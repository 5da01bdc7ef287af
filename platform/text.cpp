#include "platform/text.h"

#include <cwctype>

namespace tralindo {

Text FromUtf8(std::string_view utf8) {
  Text out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    char32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6 && i + 1 < utf8.size()) {
      cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      len = 2;
    } else if ((c >> 4) == 0xE && i + 2 < utf8.size()) {
      cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
      len = 3;
    } else if ((c >> 3) == 0x1E && i + 3 < utf8.size()) {
      cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 12) |
           ((static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(utf8[i + 3]) & 0x3Fu);
      len = 4;
    }
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string ToUtf8(const Text& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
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
