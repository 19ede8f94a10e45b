/*
 * Splices a player number into a list entry before its first dot, or at the end without one.
 */
#include "cleaner/file_lists.h"

namespace qv::cleaner {

std::string PlayerFileName(std::string_view entry, int player) {
  size_t dot = entry.find('.');
  std::string name(entry.substr(0, dot));
  name += std::to_string(player);
  if (dot != std::string_view::npos) name += entry.substr(dot);
  return name;
}

}  // namespace qv::cleaner
