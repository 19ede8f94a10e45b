/*
 * Adds characters up to the smaller of the given bound and 255; a text already at or past it is
 * left alone.
 */
#include "common/text.h"

#include <algorithm>

namespace qv {

void Text::Append(std::string_view chars, size_t bound) {
  bound = std::min(bound, kMaxLength);
  if (chars_.size() >= bound) return;
  chars_.append(chars.substr(0, bound - chars_.size()));
}

}  // namespace qv
