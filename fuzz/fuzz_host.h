// What a fuzz target needs to drive a whole program run in memory: a host over
// an in-memory game directory and console, and the splitting of one fuzz
// input into the several files of a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/captured_host.h"
#include "platform/memory_file_system.h"
#include "platform/process.h"

namespace qv::fuzz {

// Separates the parts of a fuzz input that holds several files.
inline constexpr std::string_view kPartSeparator = "\xF5QVPART\xF5";

// The parts of `data` between separators; missing parts are empty.
std::vector<std::string> SplitInput(const uint8_t* data, size_t size, size_t parts);
// The inverse, for writing seeds.
std::string JoinParts(const std::vector<std::string>& parts);

// The in-memory game directory a MemoryHost runs over.
struct MemoryFiles {
  MemoryFileSystem files;
};

class MemoryHost : public MemoryFiles, public CapturedHost {
 public:
  explicit MemoryHost(std::vector<std::string> args = {}, const std::string& input = "");
};

}  // namespace qv::fuzz
