// Text of the program: immutable strings of 16-bit code units, and the few
// string operations the program uses. Conversion to UTF-8 happens only at the
// edges (printing, file names, the window caption).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tralindo {

using Text = std::u16string;

// UTF-8 (as written in source files) to 16-bit text. Each byte that starts
// no well-formed sequence becomes U+FFFD, and decoding goes on with the byte
// after it, so a broken sequence never swallows the bytes that follow.
Text FromUtf8(std::string_view utf8);
// 16-bit text to UTF-8; unpaired surrogates become U+FFFD.
std::string ToUtf8(const Text& text);

// Bytes from the system (environment values, file names) to 16-bit text and
// back, byte for byte: UTF-8 decodes as FromUtf8 does, and each byte that is
// no UTF-8 is kept as the unpaired surrogate U+DC80..U+DCFF, which
// ToSystemBytes turns back into that byte. Paths made this way reach the file
// system unchanged even where they are no UTF-8 (a Latin-1 TEMP, say).
Text FromSystemBytes(std::string_view bytes);
std::string ToSystemBytes(const Text& text);

// Decimal text of a 32-bit integer.
Text StringFromInt(int32_t value);
// 0 when equal, negative / positive by the first differing code unit.
int StringCompare(const Text& a, const Text& b);
// The first n characters (all when n exceeds the length, none when n <= 0).
Text LeftString(const Text& text, int n);
// Characters from the 1-based position, at most length of them (-1: to the end).
Text MidString(const Text& text, int position, int length = -1);
// 1-based position of the first occurrence of part at or after start, 0 when absent.
int FindInString(const Text& text, const Text& part, int start = 1);
// Upper case for ASCII letters and the Latin-1 / Latin Extended-A letters the
// program's texts use.
Text UpperCaseString(const Text& text);

}  // namespace tralindo
