// Shared helpers for tests: temporary directories, whole-file reads and writes,
// byte comparison that names the first difference, running a built executable
// on files, and an in-process host for driving a run function directly.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/captured_host.h"
#include "platform/faulty_file_system.h"
#include "platform/little_endian.h"
#include "platform/memory_file_system.h"
#include "platform/native_file_system.h"
#include "platform/process.h"

#ifdef _WIN32
namespace qv {
// Tests may link a file to a device (a full disk, say) after they found that
// the device exists, which it never does on Windows; this stand-in for POSIX
// symlink makes no link: -1 with errno ENOSYS.
int symlink(const char* target, const char* link);
}  // namespace qv
#endif

// Skips the case on a host that is not POSIX; `reason` says what the case
// needs that only a POSIX host has.
#ifdef _WIN32
#define QV_SKIP_UNLESS_POSIX(reason) GTEST_SKIP() << "needs a POSIX host: " reason
#else
#define QV_SKIP_UNLESS_POSIX(reason) static_cast<void>(0)
#endif

// Skips the case where the tests run under a user-mode emulator (a build for
// another processor); `reason` says what the case needs of the real machine.
#ifdef QV_PROGRAM_EMULATOR
#define QV_SKIP_UNDER_EMULATOR(reason) GTEST_SKIP() << "the tests run under an emulator: " reason
#else
#define QV_SKIP_UNDER_EMULATOR(reason) static_cast<void>(0)
#endif

namespace qv::testing {

// A fresh directory, removed with everything in it when the object goes. On
// Windows its path has "/" as separator and is in upper case, the spelling
// that programs show for a directory given to them.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::optional<std::string> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExistsOnDisk(const std::string& path);
void MakeDirectory(const std::string& path);
// The names in a directory, sorted.
std::vector<std::string> ListDirectory(const std::string& path);

// Success when both byte strings are equal; otherwise the first differing
// offset and the bytes around it, and for a text of lines (a golden file)
// the first differing line with its neighbours in both.
::testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual);

// Names in the host's character set (UTF-8) for the tests of names beyond
// ASCII: letters that code page 437 has (é, ü, ß, É, Ω), Cyrillic and Greek
// that it lacks, and mixes of these with lower and upper case.
std::vector<std::string> HostCharacterSetNames();
// A host path for std::filesystem: the UTF-8 text taken as such on every host
// (a plain string would be read in the ANSI code page on Windows).
std::filesystem::path HostPath(const std::string& utf8);

struct RunResult {
  int exitCode = -1;
  std::string output;  // standard output, as bytes
  std::string errors;  // standard error
};

// The path of a built program ("qvsplit" and so on; on Windows with ".exe").
std::string ProgramPath(const std::string& program);

// Runs a built executable in `directory` with `input` on standard input. On
// Windows the parameters become one command line, each quoted as the C
// run-time reads it where it holds a blank or a quote.
// `environment` holds NAME=value settings added to the program's environment.
RunResult RunExecutable(const std::string& executable, const std::vector<std::string>& args,
                        const std::string& directory, const std::string& input = "",
                        const std::vector<std::string>& environment = {});

// Standard output that takes no byte: a pipe whose reader has gone before the
// program starts, with SIGPIPE at its default action or ignored (as `trap ''
// PIPE` in a shell leaves it; on Windows, which has no signals, the two are
// one), or the full device /dev/full (POSIX hosts only).
enum class DeadOutput { kClosedPipe, kClosedPipeSignalIgnored, kFullDevice };

// RunExecutable with standard output going to `output`: the result's
// `output` stays empty.
RunResult RunWithDeadOutput(const std::string& executable, const std::vector<std::string>& args,
                            const std::string& directory, DeadOutput output,
                            const std::string& input = "");

#ifndef _WIN32
// How StartExecutable starts a program. `output`, when given, gets the read
// end of a pipe that the program's standard output goes to (else it is thrown
// away). The signals in `ignored` start ignored, as a shell leaves SIGINT for
// a background job and nohup SIGHUP; the others have their default action.
struct StartOptions {
  int* output = nullptr;
  std::vector<int> ignored = {};
};

// Starts a built executable in `directory`, with no input, and returns its
// process id; WaitForExit then gives its status as a shell sees it: the exit
// code, or 128 + the signal that ended it.
int StartExecutable(const std::string& executable, const std::vector<std::string>& args,
                    const std::string& directory, const StartOptions& options = {});
int WaitForExit(int pid);
// Reads from `fd` until what was read ends with `end` (an empty `end`: until
// the end of input), or the end of input, or 20 seconds have passed; what was
// read.
std::string ReadUntil(int fd, std::string_view end);
#endif

// A stream buffer that keeps what each flush hands on as one write of a
// device, for the tests of when the console's lines go out.
class DeviceWrites : public std::stringbuf {
 public:
  std::vector<std::string> writes;

 protected:
  int sync() override {
    if (!str().empty()) writes.push_back(str());
    str("");
    return 0;
  }
};

// The host's file system, which an InProcessHost runs over by default.
struct HostFiles {
  NativeFileSystem files;
};

// A host over the real file system (or `files`, such as a FaultyFileSystem)
// with in-memory console streams, for running a program's run function
// in-process.
class InProcessHost : public HostFiles, public CapturedHost {
 public:
  explicit InProcessHost(std::vector<std::string> args = {}, const std::string& input = "",
                         FileSystem* otherFiles = nullptr)
      : CapturedHost(otherFiles != nullptr ? *otherFiles : files, std::move(args), input) {}
};

// The last line of console output, without the line ends behind it.
std::string LastLine(std::string output);

// A run of a program over every prefix of one of its input files.
struct PrefixSweep {
  RunFunction program = nullptr;
  std::vector<std::string> args = {};
  std::string input = {};        // standard input
  std::string programPath = {};  // the program file's own path, where it counts
  // Fills a fresh disk, the prefix where the cut file goes.
  std::function<void(MemoryFileSystem& disk, std::string_view prefix)> setUp = {};
};
// What one run of a prefix sweep ended with.
struct PrefixRun {
  size_t size = 0;  // of the prefix
  int exitCode = -1;
  std::string output;  // as the console shows it
  std::string lastLine;
};
// Runs the sweep's program once for every prefix of `whole`, 0 bytes to all
// of them, each over a fresh disk; `check` looks at each run and the disk
// after it. Every run must give back all the memory it took.
void SweepPrefixes(const PrefixSweep& sweep, std::string_view whole,
                   const std::function<void(const PrefixRun& run, MemoryFileSystem& disk)>& check);

// Runs a program once for every disk-changing operation in turn, that
// operation made to fail alone and then with every one after it, until a run
// meets no failure. Each run goes over a fresh disk that `setUp` fills;
// `attempt` runs the program over `files` and looks at `disk` after it. The
// trace names the operation and the mode.
void SweepFaults(const std::function<void(MemoryFileSystem& disk)>& setUp,
                 const std::function<void(MemoryFileSystem& disk, FaultyFileSystem& files,
                                          FaultyFileSystem::Mode mode)>& attempt);
// Runs a program once for every read in turn, that read made to fail part-way
// and then to come up short, each alone and then with every read after it,
// until a run meets no failure. As SweepFaults otherwise; the trace names the
// read, the fault and the mode.
void SweepReadFaults(
    const std::function<void(MemoryFileSystem& disk)>& setUp,
    const std::function<void(MemoryFileSystem& disk, FaultyFileSystem& files)>& attempt);
// What a run under read faults may end with: the run without faults, to the
// byte (console and every file), or one of the program's failure messages with
// every file as it was before or as that run leaves it, and nothing else.
// `alsoValid`, when set, names further contents a file may rightly have (a
// state file as it stands part-way through the run, say).
using ValidContent = std::function<bool(const std::string& name, const std::string& bytes)>;
void ExpectNothingLostByReadFault(const std::string& output, const std::string& faultFreeOutput,
                                  const std::vector<std::string>& failureMessages,
                                  const std::map<std::string, std::string>& before,
                                  const std::map<std::string, std::string>& faultFree,
                                  const std::map<std::string, std::string>& now,
                                  const ValidContent& alsoValid = {});
// SweepReadFaults over runs of `program` with `args` on a disk that holds
// `before`, each judged by ExpectNothingLostByReadFault against a run without
// faults (which must end with exit code 0) and by `check` (given the files
// that run leaves and those of the faulty run), when set. Exit codes other
// than `exitCodes` fail.
void SweepReadFaultsOfRuns(
    RunFunction program, const std::vector<std::string>& args,
    const std::map<std::string, std::string>& before,
    const std::vector<std::string>& failureMessages, const std::vector<int>& exitCodes,
    const std::function<void(const std::map<std::string, std::string>& faultFree,
                             const std::map<std::string, std::string>& now)>& check = {},
    const ValidContent& alsoValid = {});
// No temporary file of a replacement is left on the disk, whatever its case.
void ExpectNoTemporaryFileLeft(const MemoryFileSystem& disk);
// What a program says about a replacement of `target` (the name as the program
// built it): any one of `failed` when it failed before the rename, and
// `unconfirmed` when the rename was done but the directory not synced.
// `sharedTexts`, when set, is true for a target whose texts other failures
// give too (QVSPLIT's RACE.NM, reported as its Winplan section): a
// replacement of it that met no failure is not held to their absence.
struct ReplacementReports {
  std::function<std::vector<std::string>(const std::string& target)> failed;
  std::function<std::string(const std::string& target)> unconfirmed;
  std::function<bool(const std::string& target)> sharedTexts = {};
};

// The oracle of the fault sweeps, from the log of a run and its console
// output. A replacement met by the first injected failure of the run (in a
// run that fails one operation, by its only one: the creation, a write, the
// sync or the close of its temporary file, the rename or the directory sync)
// is reported as failed or as unconfirmed, whatever content the target ends
// with. A replacement that met no failure and was moved into place is
// reported neither way. And every temporary file renamed into place was
// written, synced and closed before, without a failed operation.
void ExpectReplacementsReported(const std::vector<FaultyFileSystem::Operation>& log,
                                const std::string& output, const ReplacementReports& reports);

// The player number in a file name ("GAME/SHIP4.DAT" and "MESS354.DAT" give
// 4), or 0.
int PlayerOfFile(const std::string& name);
// What QVSPLIT leaves of a data file that a disk running out of room cut: the
// unpacking stops at the end of that player, with the file named in the
// message; the files written from it on may be cut or empty. So besides
// files as they were `before` and as a run with room leaves them
// (`withRoom`), `now` holds only data files of the player named in the last
// "Unpacking PLAYERn.RST:" line of `output`; and then that player's result
// file is still there. `stateFiles` (the state files, and RACE.NM where
// players before the last write it too) and temporary files are left to
// their own checks. Names are as on the disk, compared ignoring case.
void ExpectOnlyTheStoppedPlayersDataCut(const std::map<std::string, std::string>& before,
                                        const std::map<std::string, std::string>& withRoom,
                                        const std::map<std::string, std::string>& now,
                                        const std::string& output,
                                        const std::vector<std::string>& stateFiles);

// What a second run, with room and without faults, makes of what a run that
// met a full disk left (`now`): every file as in `wanted`, and no other, but
// for `stateFiles` and temporary files, which have checks of their own.
// `output` is the second run's console.
void ExpectRepaired(const std::map<std::string, std::string>& now,
                    const std::map<std::string, std::string>& wanted,
                    const std::vector<std::string>& stateFiles, const std::string& output);

// Puts a directory at every name that a replacement of the file at `path`
// could give its temporary file, so that the replacement cannot be made.
void TakeEveryTemporaryName(const std::string& path);

// Byte-string building, from the host layer's little-endian helpers.
using qv::AppendU16;
using qv::AppendU32;

}  // namespace qv::testing
