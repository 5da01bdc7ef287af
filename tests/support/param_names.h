// Names for the cases of value-parameterised suites, so that a listed or
// failing case says what it tests instead of showing the bytes of its value:
// the case's `name` when it has one, else the value itself for numbers and
// texts, else "case" and its position. Characters a test name may not hold
// become '_'.
#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <string>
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
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return value < 0 ? "minus" + text.substr(1) : text;
  } else if constexpr (std::is_convertible_v<T, std::string>) {
    return std::string(value);
  } else {
    return "case" + std::to_string(index);
  }
}

struct ParamName {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& info) const {
    const std::string text = TestNameOf(ParamText(info.param, info.index));
    return text.empty() ? "case" + std::to_string(info.index) : text;
  }
};

}  // namespace tralindo::testing
