/*
 * Fills message templates in one left-to-right pass over the text, so a "{}" inside an inserted
 * value is kept as it is.
 */
#include "platform/message_text.h"

namespace qv {

std::string Filled(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string filled;
  const std::string_view* value = values.begin();
  for (size_t at = 0;;) {
    size_t place = text.find("{}", at);
    // With too few values the remaining "{}" stay in the result; surplus values are ignored.
    if (place == std::string_view::npos || value == values.end()) {
      filled += text.substr(at);
      return filled;
    }
    filled += text.substr(at, place - at);
    filled += *value++;
    at = place + 2;
  }
}

}  // namespace qv
