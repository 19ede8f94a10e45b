// Support for the unpacker's tests: a game directory in a fresh temporary
// directory, runs of the real qvsplit executable in it, the console text the
// program prints around its work, and a run over an in-memory disk for the
// pieces tested alone.
#pragma once

#include <string>
#include <vector>

#include "platform/memory_file_system.h"
#include "tests/support/test_support.h"
#include "unpacker/fixture/result_file_builder.h"
#include "unpacker/run_state.h"

namespace qv::testing {

inline const std::string kBanner = "VGAP Result file unpacker v1.6 (QV utilities)\n\n";

class Game {
 public:
  void Put(const std::string& name, const std::string& bytes) { WriteFile(dir / name, bytes); }
  void PutResult(int player, const result_fixture::ResultContents& contents) {
    Put("PLAYER" + std::to_string(player) + ".RST", result_fixture::Build(contents).bytes);
  }
  std::string Get(const std::string& name) const {
    return ReadFile(dir / name).value_or("<missing>");
  }
  bool Has(const std::string& name) const { return FileExistsOnDisk(dir / name); }
  std::vector<std::string> Names() const { return ListDirectory(dir.path()); }
  RunResult Run(const std::vector<std::string>& args) const {
    return RunExecutable(ProgramPath("qvsplit"), args, dir.path());
  }

  TempDir dir;
};

// A run of the unpacker over an in-memory disk.
struct MemoryRun {
  MemoryFileSystem files;
  InProcessHost host{{}, "", &files};
  unpacker::RunState run{host.host};
};

// `size` bytes that repeat only after a long stretch.
inline std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

}  // namespace qv::testing
