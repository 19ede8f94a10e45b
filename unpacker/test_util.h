// Support for the unpacker's tests: a game directory in a fresh temporary
// directory, runs of the real qvsplit executable in it, and the console text
// the program prints around its work.
#pragma once

#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "unpacker/fixture/result_file_builder.h"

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

}  // namespace qv::testing
