// What a fuzz target needs to drive a whole program run in memory: a host made
// once per process and reset cheaply for each input, the limits an input
// chooses for its run (disk size, file handles, heap, extended memory), the
// checks every run must pass whatever the input, and the splitting of one
// fuzz input into the several files of a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/faulty_file_system.h"
#include "platform/heap.h"
#include "platform/memory_file_system.h"
#include "platform/process.h"
#include "platform/xms_driver.h"

namespace qv::fuzz {

// Separates the parts of a fuzz input that holds several files.
inline constexpr std::string_view kPartSeparator = "\xF5QVPART\xF5";

// The parts of `data` between separators; missing parts are empty.
std::vector<std::string> SplitInput(const uint8_t* data, size_t size, size_t parts);
std::vector<std::string> SplitInput(std::string_view input, size_t parts);
// The inverse, for writing seeds and for the mutators.
std::string JoinParts(const std::vector<std::string>& parts);

// One parameter for each option of `letters` (a program's option table) whose
// bit is set in `bits`, bit 0 for the first: `lead` and the letter.
std::vector<std::string> OptionParameters(std::string_view letters, uint8_t bits, char lead);

// Ends the process with a report when an invariant does not hold, so that
// the fuzzer keeps the input that broke it.
void Check(bool holds, std::string_view what);

// The limits of one run, chosen by one input byte: most inputs run on a disk,
// heap and extended memory with room to spare; the rest run short of one of
// them, so that the "disk full", "no handle left" and "out of memory" paths
// are fuzzed too. Fuzzed runs stay small anyway, so that a slow input shows
// as slow and not as a machine out of memory.
struct RunLimits {
  size_t diskSize = SIZE_MAX;
  size_t handles = 200;
  int64_t heapLimit = 16 * 1024 * 1024;
  uint32_t xmsKb = 64 * 1024;
  bool xmsInstalled = true;
  // A disk that fails its k-th disk-changing operation, or its k-th read
  // (with an error, or coming up short); 0 for none.
  uint64_t failAt = 0;
  uint64_t failReadAt = 0;
  bool shortRead = false;

  // `size` (the input's length) places a fault, so that the fuzzer moves it
  // by growing or shrinking the input.
  static RunLimits FromByte(uint8_t choice, size_t size);
};

// The game directory of every run, and a file beside it that no program may
// touch.
inline constexpr std::string_view kGameDirectory = "GAME";
inline constexpr std::string_view kOutsideFile = "OUTSIDE.DAT";
inline constexpr std::string_view kOutsideContent = "not the program's to touch";

// The host of a fuzz target's process. Start() begins a run: an empty disk
// (with the outside file), the console input, the limits; the heap and the
// extended-memory driver live as long as the process and must be given back
// whole by every run.
class FuzzHost {
 public:
  FuzzHost() = default;
  FuzzHost(const FuzzHost&) = delete;
  FuzzHost& operator=(const FuzzHost&) = delete;

  MemoryFileSystem& Start(const RunLimits& limits, std::string_view input = "");
  // Runs the program and checks what holds for every program: the exit code
  // is one of `codes`, the console shows whole lines, the heap and extended
  // memory are given back, no file handle is left open, no file outside
  // `ownDirectory` changed, no temporary file is left in it.
  int Run(RunFunction run, std::vector<std::string> args, std::initializer_list<int> codes,
          std::string_view ownDirectory = kGameDirectory, std::string programPath = "/QV/QVPROG");

  // For a program that replaces no file, whose outputs may bear any name.
  void SetCheckTemporaries(bool check) { checkTemporaries_ = check; }

  MemoryFileSystem& files() { return *files_; }
  const std::string& Output() const { return output_; }
  // The files before the run and after it, by spelling.
  const std::map<std::string, std::string>& Before() const { return before_; }
  const std::map<std::string, std::string>& After() const { return after_; }
  std::optional<std::string> FileBefore(std::string_view name) const;
  std::optional<std::string> FileAfter(std::string_view name) const;
  // Whether the disk refused, on purpose, to delete the file: a temporary
  // file may then stay.
  bool RefusedDelete(std::string_view name) const;
  // Whether the run surely never opened the file: known only on a disk that
  // logs its operations (one that fails some), false otherwise.
  bool NeverOpened(std::string_view name) const;
  // Ends the input's run: everything the run made is given back before the
  // fuzzer looks for leaks.
  void Finish();

 private:
  Heap heap_;
  XmsDriver xms_;
  std::optional<MemoryFileSystem> files_;
  std::optional<FaultyFileSystem> faulty_;
  bool checkTemporaries_ = true;
  std::string input_;
  std::string output_;
  std::map<std::string, std::string> before_;
  std::map<std::string, std::string> after_;
};

// Finishes the host's run when an input's test ends, however it returns.
struct FinishAtEnd {
  FuzzHost& host;
  ~FinishAtEnd() { host.Finish(); }
};

// The file name `name` in the game directory.
std::string InGame(std::string_view name);

}  // namespace qv::fuzz
