#include "fuzz/fuzz_host.h"

namespace qv::fuzz {

std::vector<std::string> SplitInput(const uint8_t* data, size_t size, size_t parts) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> split;
  while (split.size() + 1 < parts) {
    size_t at = input.find(kPartSeparator);
    if (at == std::string_view::npos) break;
    split.emplace_back(input.substr(0, at));
    input.remove_prefix(at + kPartSeparator.size());
  }
  split.emplace_back(input);
  split.resize(parts);
  return split;
}

std::string JoinParts(const std::vector<std::string>& parts) {
  std::string joined;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += kPartSeparator;
    joined += parts[i];
  }
  return joined;
}

MemoryHost::MemoryHost(std::vector<std::string> args, const std::string& input)
    : CapturedHost(files, std::move(args), input) {
  host.programPath = "/QV/QVENROL";
  // Fuzzed runs stay small, so that a slow input shows as slow and not as a
  // machine out of memory.
  heap.SetLimit(16 * 1024 * 1024);
  xms.SetCapacityKb(64 * 1024);
}

}  // namespace qv::fuzz
