// Reading help page text: pages split into lines at LF (CR dropped, at most
// 255 characters kept), and the numeric fields of the menu and of cross
// references.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/text.h"

namespace qv::glossary {

// Walks the lines of a page: the bytes up to the next LF, which is consumed;
// every CR is dropped; the rest of a line past 255 characters is skipped. The
// last line need not end with an LF.
class PageLines {
 public:
  PageLines(const uint8_t* data, uint16_t size) : data_(data), size_(size) {}

  bool AtEnd() const { return position_ >= size_; }
  Text Next() {
    std::string scratch;
    return Text(Next(scratch));
  }
  // The next line where the page holds it, or made in `scratch` when CRs are
  // dropped from it: a scan of the lines copies none of them.
  std::string_view Next(std::string& scratch);
  // Passes over the lines that do not hold `byte` (not an LF): the next line
  // is the first one from here on that does, or there is none.
  void SkipToLineWith(uint8_t byte);

 private:
  const uint8_t* data_;
  uint16_t size_;
  uint16_t position_ = 0;
};

// A numeric field: leading spaces, an optional sign, then decimal digits or
// "$" and hexadecimal digits, and nothing else. Its value is the low 16 bits
// of the number, signed; nothing when the field is not valid.
std::optional<int16_t> ParseNumericField(std::string_view field);
// The value of a field, 0 when it is not valid.
inline int16_t NumericFieldValue(std::string_view field) {
  return ParseNumericField(field).value_or(0);
}

}  // namespace qv::glossary
