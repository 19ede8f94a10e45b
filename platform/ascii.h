// Letter case as DOS knows it: only the ASCII letters have a case, so "a" to
// "z" and "A" to "Z" change places and every other byte (the letters of code page 437
// among them) stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace qv {

constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string AsciiUpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

}  // namespace qv
