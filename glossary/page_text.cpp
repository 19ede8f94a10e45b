/*
 * Splits a help page into lines and reads its numeric fields. PageLines moves one position forward
 * through bytes it does not own, so the page must outlive it; Next takes a line, while
 * SkipToLineWith stops at the start of one without consuming it. ParseNumericField keeps no state
 * between calls.
 */
#include "glossary/page_text.h"

#include <cstring>
#include <string>

namespace qv::glossary {

std::string_view PageLines::Next(std::string& scratch) {
  const auto* start = reinterpret_cast<const char*>(data_ + position_);
  size_t rest = size_ - position_;
  const auto* lineEnd = static_cast<const char*>(std::memchr(start, '\n', rest));
  std::string_view chars(start, lineEnd != nullptr ? static_cast<size_t>(lineEnd - start) : rest);
  // An LF that was found is stepped over too; without one the position lands on size_, which AtEnd
  // tests.
  position_ = static_cast<uint16_t>(position_ + chars.size() + (lineEnd != nullptr));
  // This view points into the page, the one returned at the end into scratch, which a later call
  // may overwrite.
  if (chars.find('\r') == std::string_view::npos) return chars.substr(0, Text::kMaxLength);
  scratch.clear();
  for (char c : chars) {
    if (c != '\r' && scratch.size() < Text::kMaxLength) scratch += c;
  }
  return scratch;
}

void PageLines::SkipToLineWith(uint8_t byte) {
  const uint8_t* from = data_ + position_;
  const auto* found = static_cast<const uint8_t*>(std::memchr(from, byte, size_ - position_));
  if (found == nullptr) {
    position_ = size_;
    return;
  }
  const uint8_t* lineStart = found;
  while (lineStart > from && lineStart[-1] != '\n') --lineStart;
  position_ = static_cast<uint16_t>(lineStart - data_);
}

namespace {

int DigitValue(char c, bool hexadecimal) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hexadecimal && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (hexadecimal && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<int16_t> ParseNumericField(std::string_view field) {
  size_t at = 0;
  while (at < field.size() && field[at] == ' ') ++at;
  bool negative = false;
  if (at < field.size() && (field[at] == '+' || field[at] == '-')) negative = field[at++] == '-';
  bool hexadecimal = at < field.size() && field[at] == '$';
  if (hexadecimal) ++at;
  if (at == field.size()) return std::nullopt;
  uint32_t value = 0;  // only the low 16 bits matter; unsigned arithmetic wraps
  for (; at < field.size(); ++at) {
    int digit = DigitValue(field[at], hexadecimal);
    if (digit < 0) return std::nullopt;
    value = value * (hexadecimal ? 16 : 10) + static_cast<uint32_t>(digit);
  }
  if (negative) value = 0u - value;
  // "99999" leaves 34463 in the low 16 bits, which is -31073 as a signed number.
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

}  // namespace qv::glossary
