// Names for the cases of value-parameterised suites, so that a listed or
// failing case says what it tests instead of showing the bytes of its value:
// the case's `name` when it has one, else the value itself for numbers and
// texts, else "case" and its position. Characters a test name may not hold
// become '_'.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>

namespace tralindo::testing {

inline std::string TestNameOf(std::string text) {
  for (char& c : text) {
    const bool letterOrDigit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letterOrDigit) c = '_';
  }
  return text;
}

template <class T>
concept HasName = requires(const T& value) {
  std::string(value.name);
};

template <class T>
std::string ParamText(const T& value, size_t index) {
  if constexpr (HasName<T>) {
    return std::string(value.name);
  } else if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_integral_v<T>) {
    return value < 0 ? "minus" + std::to_string(-static_cast<long long>(value))
                     : std::to_string(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    // The shortest text that reads back as the same value: 65.4f is "65.4".
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    const std::string text(buffer, end);
    return value < 0 ? "minus" + text.substr(1) : text;
  } else if constexpr (std::is_convertible_v<T, std::string>) {
    return std::string(value);
  } else if constexpr (std::is_convertible_v<T, std::u16string_view>) {
    // The program's texts: ASCII letters kept, every other character '_'.
    std::string text;
    for (const char16_t c : std::u16string_view(value)) {
      text += c < 0x80 ? static_cast<char>(c) : '_';
    }
    return text;
  } else {
    return "case" + std::to_string(index);
  }
}

// A case's name from words and values, joined by '_', for suites whose cases
// have no name of their own: CaseName("up_from", 4, "by", 3) is
// "up_from_4_by_3".
template <class... Parts>
std::string CaseName(const Parts&... parts) {
  std::string name;
  ((name += (name.empty() ? "" : "_") + ParamText(parts, 0)), ...);
  return TestNameOf(name);
}

struct ParamName {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& info) const {
    const std::string text = TestNameOf(ParamText(info.param, info.index));
    return text.empty() ? "case" + std::to_string(info.index) : text;
  }
};

}  // namespace tralindo::testing
