// Support for the unpacker's tests: a game directory in a fresh temporary
// directory, runs of the real qvsplit executable in it, the console text the
// program prints around its work, and a run over an in-memory disk for the
// pieces tested alone.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/memory_file_system.h"
#include "tests/support/test_support.h"
#include "unpacker/fixture/result_file_builder.h"
#include "unpacker/output_file.h"
#include "unpacker/qvsplit.h"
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

// `contents` with long messages added, so that MDATAn.DAT passes through
// more than one flush of its write-behind buffer.
inline result_fixture::ResultContents WithMessagesPastTheFlushSize(
    result_fixture::ResultContents contents) {
  constexpr size_t kTextSize = 65000;  // the longest a message's length word allows, nearly
  for (size_t i = 0; i <= unpacker::OutputFile::kFlushSize / kTextSize; ++i) {
    contents.messages.push_back(result_fixture::Filler(kTextSize, static_cast<uint8_t>(40 + i)));
  }
  EXPECT_GT(result_fixture::ExpectedMdata(contents.messages).size(),
            unpacker::OutputFile::kFlushSize);
  return contents;
}

// The state files of a game directory by name; none for a missing one.
using StateFiles = std::map<std::string, std::optional<std::string>>;

// What `stateFiles` hold in the course of a run of `args` over the in-memory
// game directory `before`: element 0 before the run, element i once the i-th
// player (in ascending order) is unpacked, from runs that name the players
// up to that one. The state files are stored with each player, so a run that
// ends anywhere leaves one of these.
inline std::vector<StateFiles> StatesAfterEachPlayer(
    const std::vector<std::string>& args, const std::map<std::string, std::string>& before,
    const std::vector<std::string>& stateFiles) {
  std::set<int> players;
  for (const auto& [name, bytes] : before) {
    if (name.ends_with(".RST")) players.insert(PlayerOfFile(name));
  }
  std::vector<StateFiles> states;
  std::vector<std::string> named = args;
  auto next = players.begin();
  for (size_t upTo = 0; upTo <= players.size(); ++upTo) {
    MemoryFileSystem disk;
    for (const auto& [file, content] : before) disk.AddFile(file, content);
    if (upTo > 0) {
      named.push_back(std::to_string(*next++));
      InProcessHost run(named, "", &disk);
      run.Run(RunQvsplit);
    }
    StateFiles state;
    for (const std::string& name : stateFiles) state[name] = disk.Contents(name);
    states.push_back(state);
  }
  return states;
}

// Each file of `states` (StatesAfterEachPlayer over `before`) holds in `now`
// what it held once the last player whose result file is gone from `now` was
// unpacked, or once a later one was. So the state files and RACE.NM, which
// players share, never go back behind an erased result file, nor are they
// ever cut.
inline void ExpectNothingBehindAnErasedResultFile(const std::map<std::string, std::string>& before,
                                                  const std::vector<StateFiles>& states,
                                                  const std::map<std::string, std::string>& now) {
  // The result files by player, in the order of `states`.
  std::map<int, std::string> resultFiles;
  for (const auto& [name, bytes] : before) {
    if (name.ends_with(".RST")) resultFiles[PlayerOfFile(name)] = name;
  }
  size_t atLeast = 0, index = 0;
  for (const auto& [player, name] : resultFiles) {
    ++index;
    if (!now.count(name)) atLeast = index;
  }
  for (const auto& [name, content] : states.front()) {
    auto found = now.find(name);
    std::optional<std::string> is;
    if (found != now.end()) is = found->second;
    bool held = false;
    for (size_t i = atLeast; i < states.size(); ++i) held = held || states[i].at(name) == is;
    EXPECT_TRUE(held) << name << " is cut, or older than an erased result file";
  }
}

// Every content each state file may have after such a run, however it ends.
inline std::map<std::string, std::set<std::optional<std::string>>> StateVersions(
    const std::vector<std::string>& args, const std::map<std::string, std::string>& before,
    const std::vector<std::string>& stateFiles) {
  std::map<std::string, std::set<std::optional<std::string>>> versions;
  for (const StateFiles& state : StatesAfterEachPlayer(args, before, stateFiles)) {
    for (const auto& [name, content] : state) versions[name].insert(content);
  }
  return versions;
}

}  // namespace qv::testing
