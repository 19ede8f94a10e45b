/*
 * Supports tests at two levels: real programs run as child processes over real files, and program
 * functions run in-process over in-memory disks. For child processes, one routine forks, wires the
 * pipes and collects output and exit status, while another starts a program and leaves reading and
 * waiting to the caller. The sweeps repeat a run with a fresh disk for each cut length or fault
 * position, stopping a fault series at the first run that meets no fault. The expectation
 * functions then judge such runs by comparing file maps from before, from a faultless run and from
 * the run itself, along with the console text and operation log.
 */
#include "tests/support/test_support.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <thread>

namespace qv::testing {

#ifndef _WIN32
// An unset and an empty TMPDIR both lead to /tmp. mkdtemp writes the chosen name over the X's, so
// it needs a writable, NUL-terminated buffer, which is then read back as the path.
TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base ? base : "/tmp") + "/qvtest.XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
}

// Gives the owner full access to the top directory first, since a test may have taken it away and
// the removal would then fail. Errors go to `ignored` because a destructor must not throw.
TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

// An unopenable file gives nullopt, while an empty file gives an empty string, so a caller can
// tell the two apart.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Writing to a stream that did not open also leaves it in a failed state, so this one test
  // covers the open too.
  if (!out) throw std::runtime_error("cannot write " + path);
}

// stat follows symbolic links, so a link whose target is missing counts as absent; a directory
// counts as existing.
bool FileExistsOnDisk(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// Makes missing parents as well, and a directory that is already there is no error.
void MakeDirectory(const std::string& path) { std::filesystem::create_directories(path); }

std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  // The iterator gives entries in no specified order, so sorting is what lets tests compare
  // against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

std::filesystem::path HostPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

#endif  // the Windows versions are in test_support_windows.cpp

std::vector<std::string> HostCharacterSetNames() {
  return {
      "jeu \u00E9",                                                     // jeu é
      "\u00FCber Stra\u00DFe",                                          // über Straße
      "\u0438\u0433\u0440\u0430",                                       // игра
      "\u03C0\u03BB\u03AC\u03BD\u03B7\u03C4\u03B5\u03C2",               // πλάνητες
      "Mix \u00C9t\u00E9 \u00DC\u00FC \u0416\u0436 \u03A9\u03C9 Game",  // Mix Été Üü Жж Ωω Game
  };
}

namespace {

// Shows at most `count` bytes starting at `from`, clamped to the end of the text. The backslash
// itself is escaped (as \x5C), so a shown escape cannot be confused with literal text. `count` is
// in source bytes; the result may be up to four times as long.
std::string Printable(const std::string& bytes, size_t from, size_t count) {
  std::string shown;
  for (size_t i = from; i < bytes.size() && i < from + count; ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 32 && c < 127 && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    }
  }
  return shown;
}

// The lines `first` to `last` (counted from 1) of a text, each shown as
// Printable shows it, its line end included, after its number.
std::string NumberedLines(const std::string& text, size_t first, size_t last) {
  std::string shown;
  size_t line = 1;
  for (size_t begin = 0; begin < text.size() && line <= last; ++line) {
    size_t end = text.find('\n', begin);
    // `end` lies one past the line feed, or at the end of a text whose last line has none. So
    // "a\nb" has the lines "a\x0A" and "b", and a final line feed starts no further line.
    end = end == std::string::npos ? text.size() : end + 1;
    if (line >= first) {
      shown +=
          "    " + std::to_string(line) + ": \"" + Printable(text, begin, end - begin) + "\"\n";
    }
    begin = end;
  }
  return shown;
}

}  // namespace

::testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  // Where one string is a prefix of the other, the scan stops at the shorter one's length, and
  // that is the offset reported.
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  // The excerpt starts up to 24 bytes before the difference and spans 64: for a difference at byte
  // 100 it shows bytes 76 to 139.
  size_t from = at >= 24 ? at - 24 : 0;
  // A text of many lines also shows the first line that differs, with the
  // two before and after it on either side.
  size_t line = 1 + static_cast<size_t>(std::count(expected.begin(), expected.begin() + at, '\n'));
  std::string lines;
  if (expected.find('\n') != std::string::npos || actual.find('\n') != std::string::npos) {
    size_t first = line > 2 ? line - 2 : 1;
    lines = "\n  first differing line " + std::to_string(line) + "; expected:\n" +
            NumberedLines(expected, first, line + 2) + "  actual:\n" +
            NumberedLines(actual, first, line + 2);
  }
  return ::testing::AssertionFailure()
         << "first difference at byte " << at << " (expected " << expected.size() << " bytes, got "
         << actual.size() << ")\n  expected: \"" << Printable(expected, from, 64)
         << "\"\n  actual:   \"" << Printable(actual, from, 64) << "\"" << lines;
}

#ifndef _WIN32
std::string ProgramPath(const std::string& program) {
  return std::string(QV_BIN_DIR) + "/" + program;
}

namespace {

#ifdef QV_PROGRAM_EMULATOR
// The bytes of an ELF header that name the processor a program is for: its
// class, byte order and machine. Empty for a file that is no ELF program.
std::string ElfProcessor(const char* path) {
  char header[20];
  int fd = open(path, O_RDONLY);
  if (fd < 0) return {};
  bool whole = read(fd, header, sizeof header) == static_cast<ssize_t>(sizeof header);
  close(fd);
  // The magic is written in octal because an octal escape ends after three digits, whereas a
  // hexadecimal one would swallow the E as a further digit.
  if (!whole || std::string_view(header, 4) != "\177ELF") return {};
  // The braces build a string of exactly these four bytes, zero bytes included, so comparing two
  // results compares all of them.
  return {header[4], header[5], header[18], header[19]};
}

// Whether `executable` is a program for the processor of the test, which runs
// under the emulator. The emulator does not follow the programs a test
// starts, so it is put before them.
bool NeedsEmulator(const std::string& testProcessor, const std::string& executable) {
  std::string processor = ElfProcessor(executable.c_str());
  // The test for empty keeps two files that are both not ELF, a script for instance, from counting
  // as a match.
  return !processor.empty() && processor == testProcessor;
}
#endif

// In a forked child: runs `executable` in `directory`, or ends the child with
// 126 (no such directory) or 127 (no such program).
[[noreturn]] void ExecInChild(const std::string& executable, const std::vector<std::string>& args,
                              const std::string& directory) {
#ifdef QV_PROGRAM_EMULATOR
  // Read before the change of directory: the emulator may know this test by a
  // relative path.
  const std::string testProcessor = ElfProcessor("/proc/self/exe");
#endif
  // From here on a relative `executable` is looked up from `directory`. The child leaves by _exit,
  // not exit, so that it does not run the test process's exit handlers or flush its copied stream
  // buffers.
  if (chdir(directory.c_str()) != 0) _exit(126);
  // Holds borrowed pointers into `executable` and `args`, which must stay unchanged until execv.
  std::vector<char*> argv;
#ifdef QV_PROGRAM_EMULATOR
  if (NeedsEmulator(testProcessor, executable)) {
    // The macro expands to one or more comma-separated string literals: the emulator and its
    // options. They come first, so argv[0] below is then the emulator and the program becomes its
    // argument.
    for (const char* word : {QV_PROGRAM_EMULATOR}) argv.push_back(const_cast<char*>(word));
  }
#endif
  argv.push_back(const_cast<char*>(executable.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // Does no search of PATH, and returns only when it fails.
  execv(argv[0], argv.data());
  _exit(127);
}

// Reads to the end of input, which a pipe reports only once every copy of its write end is closed.
// The callers therefore close their own copies first.
void ReadAll(int fd, std::string& into) {
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) into.append(buffer, static_cast<size_t>(n));
}

// RunExecutable, with standard output to a pipe that the test reads, or to
// `dead`.
RunResult Run(const std::string& executable, const std::vector<std::string>& args,
              const std::string& directory, const std::string& input,
              const std::vector<std::string>& environment, std::optional<DeadOutput> dead) {
  // This setting is process-wide and outlasts the call. It turns a write to a program that has
  // gone into an error that the writer thread can handle, instead of a signal that ends the tests.
  signal(SIGPIPE, SIG_IGN);  // a program that leaves its input unread
  int inPipe[2], outPipe[2], errPipe[2];
  if (pipe(inPipe) != 0 || pipe(outPipe) != 0 || pipe(errPipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  // The reader goes before the program starts, so that its first write fails.
  if (dead) close(outPipe[0]);
  pid_t child = fork();
  if (child == 0) {
    dup2(inPipe[0], 0);
    dup2(outPipe[1], 1);
    // The full device replaces the pipe on descriptor 1. Exit code 125 marks a failure to open it,
    // apart from the 126 and 127 of ExecInChild.
    if (dead == DeadOutput::kFullDevice) {
      int full = open("/dev/full", O_WRONLY);
      if (full < 0) _exit(125);
      dup2(full, 1);
      close(full);
    }
    dup2(errPipe[1], 2);
    // The originals are no longer needed after dup2. Were inPipe[1] kept open, the program would
    // hold a write end of its own standard input and never see its end.
    for (int fd : {inPipe[0], inPipe[1], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
    // With a dead output the parent closed this end before the fork, so the child has no copy to
    // close.
    if (!dead) close(outPipe[0]);
    // The test runner ignores SIGPIPE, and so does every program it starts but
    // the one that is to meet it.
    if (dead == DeadOutput::kClosedPipe) signal(SIGPIPE, SIG_DFL);
    // putenv stores the pointer, not a copy, so the strings have to live until the exec, as these
    // do in the caller's vector.
    for (const auto& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    ExecInChild(executable, args, directory);
  }
  // The parent gives up the child's ends. An open write end here would keep the readers below from
  // ever meeting the end of output, and an open inPipe[0] would let the writer block for good
  // after the program has gone.
  close(inPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  // Input, output and errors move at the same time, because a pipe holds a limited amount: a
  // program blocked on a full error pipe would stop reading its input, and a test doing one after
  // the other would wait forever.
  std::thread writer([&] {
    size_t done = 0;
    while (done < input.size()) {
      ssize_t n = write(inPipe[1], input.data() + done, input.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // This is what tells the program that its input has ended, so it happens for empty input and
    // after a failed write as well.
    close(inPipe[1]);
  });
  RunResult result;
  std::thread errorReader([&] { ReadAll(errPipe[0], result.errors); });
  if (!dead) {
    ReadAll(outPipe[0], result.output);
    close(outPipe[0]);
  }
  // The thread fills result.errors and reads errPipe[0], so it has to finish before either is used
  // or closed.
  errorReader.join();
  writer.join();
  close(errPipe[0]);
  // Waiting comes last: a program still blocked on an undrained pipe would never exit.
  result.exitCode = WaitForExit(child);
  return result;
}

}  // namespace

RunResult RunExecutable(const std::string& executable, const std::vector<std::string>& args,
                        const std::string& directory, const std::string& input,
                        const std::vector<std::string>& environment) {
  return Run(executable, args, directory, input, environment, std::nullopt);
}

RunResult RunWithDeadOutput(const std::string& executable, const std::vector<std::string>& args,
                            const std::string& directory, DeadOutput output,
                            const std::string& input) {
  return Run(executable, args, directory, input, {}, output);
}

// Returns without waiting. The caller reaps the process with WaitForExit, and owns and closes the
// descriptor placed in `options.output`.
int StartExecutable(const std::string& executable, const std::vector<std::string>& args,
                    const std::string& directory, const StartOptions& options) {
  int outPipe[2] = {-1, -1};
  if (options.output != nullptr && pipe(outPipe) != 0) throw std::runtime_error("pipe failed");
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_RDWR);
    // All three standard streams go to the null device first; standard output is then moved to the
    // pipe if one is wanted.
    for (int fd : {0, 1, 2}) dup2(null, fd);
    if (options.output != nullptr) {
      dup2(outPipe[1], 1);
      close(outPipe[0]);
      close(outPipe[1]);
    }
    // Whatever the test runner ignores, the program gets the usual signals.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(signal, SIG_DFL);
    // Comes after the defaults so that it overrides them. Ignored and default actions both survive
    // the exec, which is how the program gets them.
    for (int signal : options.ignored) ::signal(signal, SIG_IGN);
    ExecInChild(executable, args, directory);
  }
  if (options.output != nullptr) {
    // Without this the reader would not see the end of output when the program exits.
    close(outPipe[1]);
    *options.output = outPipe[0];
  }
  return child;
}

std::string ReadUntil(int fd, std::string_view end) {
  std::string got;
  // One deadline for the whole call: each round waits only for the time that is left, so a program
  // that trickles output cannot extend it.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Compares with everything collected, so an ending split over two reads is found. The ending
  // must be the last thing received: if more bytes arrive in the same read behind it, the reading
  // goes on.
  while (end.empty() || !got.ends_with(end)) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    struct pollfd ready = {fd, POLLIN, 0};
    // A timeout, an error or the end of input gives back what came so far, and the caller sees the
    // missing ending by comparing.
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[4096];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

int WaitForExit(int pid) {
  int status = 0;
  // A signal handled by the test process may interrupt the wait, which is then simply repeated.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program ended by SIGTERM (15) gives 143, for example.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

#endif

std::string LastLine(std::string output) {
  while (!output.empty() && output.back() == '\n') output.pop_back();
  // With no line feed left, rfind gives npos, and npos + 1 wraps to 0, so the whole text is the
  // last line. "a\nb\n\n" gives "b".
  return output.substr(output.rfind('\n') + 1);
}

void SweepPrefixes(const PrefixSweep& sweep, std::string_view whole,
                   const std::function<void(const PrefixRun& run, MemoryFileSystem& disk)>& check) {
  // The bound is inclusive: 10 bytes make 11 runs, from the empty file to the whole one.
  for (size_t size = 0; size <= whole.size(); ++size) {
    MemoryFileSystem disk;
    sweep.setUp(disk, whole.substr(0, size));
    InProcessHost host(sweep.args, sweep.input, &disk);
    if (!sweep.programPath.empty()) host.host.programPath = sweep.programPath;
    PrefixRun run;
    run.size = size;
    run.exitCode = host.Run(sweep.program);
    run.output = host.Output();
    run.lastLine = LastLine(run.output);
    SCOPED_TRACE(std::to_string(size) + " bytes: " + run.output);
    check(run, disk);
    // Measured once the run has returned but while the host still exists, so memory that the
    // program did not give back shows up here, under the trace of its prefix size.
    EXPECT_EQ(host.heap.Used(), 0);
  }
}

void SweepFaults(const std::function<void(MemoryFileSystem& disk)>& setUp,
                 const std::function<void(MemoryFileSystem& disk, FaultyFileSystem& files,
                                          FaultyFileSystem::Mode mode)>& attempt) {
  using Mode = FaultyFileSystem::Mode;
  for (Mode mode : {Mode::kOnce, Mode::kFromThenOn}) {
    // A program with three disk-changing operations runs with k = 1 to 4 in each mode; the fourth
    // run meets no fault and ends the series. `attempt` therefore also sees a run without
    // failures.
    for (uint64_t k = 1;; ++k) {
      MemoryFileSystem disk;
      // Fills the disk directly, not through `files`, so the operations of the setup are not
      // counted in k.
      setUp(disk);
      FaultyFileSystem files(disk);
      files.FailAt(k, mode);
      SCOPED_TRACE("k=" + std::to_string(k) + (mode == Mode::kOnce ? " once" : " from then on"));
      attempt(disk, files, mode);
      if (files.Failures() == 0) break;
    }
  }
}

void SweepReadFaults(
    const std::function<void(MemoryFileSystem& disk)>& setUp,
    const std::function<void(MemoryFileSystem& disk, FaultyFileSystem& files)>& attempt) {
  using Mode = FaultyFileSystem::Mode;
  using Fault = FaultyFileSystem::ReadFault;
  // Gives four series, one for each pair of fault and mode, each counting its reads from 1 until a
  // run meets no failure.
  for (Fault fault : {Fault::kError, Fault::kShort}) {
    for (Mode mode : {Mode::kOnce, Mode::kFromThenOn}) {
      for (uint64_t k = 1;; ++k) {
        MemoryFileSystem disk;
        setUp(disk);
        FaultyFileSystem files(disk);
        files.FailReadAt(k, mode, fault);
        SCOPED_TRACE("read " + std::to_string(k) +
                     (fault == Fault::kError ? " fails part-way" : " comes up short") +
                     (mode == Mode::kOnce ? " once" : " from then on"));
        attempt(disk, files);
        if (files.ReadFailures() == 0) break;
      }
    }
  }
}

void ExpectNothingLostByReadFault(const std::string& output, const std::string& faultFreeOutput,
                                  const std::vector<std::string>& failureMessages,
                                  const std::map<std::string, std::string>& before,
                                  const std::map<std::string, std::string>& faultFree,
                                  const std::map<std::string, std::string>& now,
                                  const ValidContent& alsoValid) {
  // The console text decides which rule applies: the same text as the faultless run claims
  // success, so the files must match that run exactly. Any other text must contain one of the
  // failure messages.
  if (output == faultFreeOutput) {
    EXPECT_EQ(now, faultFree) << "the run reports success, but its files differ";
    return;
  }
  bool reported = false;
  for (const auto& message : failureMessages) {
    reported = reported || output.find(message) != std::string::npos;
  }
  EXPECT_TRUE(reported) << "no failure message in:\n" << output;
  for (const auto& [name, bytes] : now) {
    auto old = before.find(name);
    auto made = faultFree.find(name);
    bool isOld = old != before.end() && old->second == bytes;
    bool isNew = made != faultFree.end() && made->second == bytes;
    // An empty `alsoValid` must not be called, hence the test before the call.
    bool valid = alsoValid && alsoValid(name, bytes);
    EXPECT_TRUE(isOld || isNew || valid)
        << name << " is neither as before nor as a run without faults";
  }
  for (const auto& [name, bytes] : before) {
    // A file from before may be missing only if the faultless run removes it too.
    EXPECT_TRUE(now.count(name) || !faultFree.count(name)) << name << " is gone";
  }
}

void SweepReadFaultsOfRuns(
    RunFunction program, const std::vector<std::string>& args,
    const std::map<std::string, std::string>& before,
    const std::vector<std::string>& failureMessages, const std::vector<int>& exitCodes,
    const std::function<void(const std::map<std::string, std::string>& faultFree,
                             const std::map<std::string, std::string>& now)>& check,
    const ValidContent& alsoValid) {
  auto setUp = [&](MemoryFileSystem& disk) {
    for (const auto& [name, bytes] : before) disk.AddFile(name, bytes);
  };
  MemoryFileSystem clean;
  setUp(clean);
  InProcessHost faultFree(args, "", &clean);
  // The reference run has to succeed. On failure ASSERT_EQ returns from this function, so no
  // faulty run is judged against a bad reference.
  ASSERT_EQ(faultFree.Run(program), 0) << faultFree.Output();
  const auto after = clean.Files();
  SweepReadFaults(setUp, [&](MemoryFileSystem& disk, FaultyFileSystem& files) {
    InProcessHost run(args, "", &files);
    int exitCode = run.Run(program);
    EXPECT_NE(std::find(exitCodes.begin(), exitCodes.end(), exitCode), exitCodes.end())
        << "exit code " << exitCode << ": " << run.Output();
    // Taken from the disk beneath `files`, so the injected read faults do not touch what is
    // judged.
    auto now = disk.Files();
    ExpectNothingLostByReadFault(run.Output(), faultFree.Output(), failureMessages, before, after,
                                 now, alsoValid);
    if (check) check(after, now);
  });
}

int PlayerOfFile(const std::string& name) {
  // Without a separator find_last_of gives npos, and adding 1 wraps to 0, so the name is searched
  // from its start. Digits in directory names are passed over.
  size_t start = name.find_last_of("/\\") + 1;
  // The Winplan form of the message file: MESS35n.DAT.
  const std::string winplanMessages = "MESS35";
  if (AsciiUpperCase(name.substr(start, winplanMessages.size())) == winplanMessages) {
    // Skips the digits that belong to the fixed part: MESS354.DAT gives 4, not 354.
    start += winplanMessages.size();
  }
  size_t at = name.find_first_of("0123456789", start);
  return at == std::string::npos ? 0 : std::atoi(name.c_str() + at);
}

void ExpectOnlyTheStoppedPlayersDataCut(const std::map<std::string, std::string>& before,
                                        const std::map<std::string, std::string>& withRoom,
                                        const std::map<std::string, std::string>& now,
                                        const std::string& output,
                                        const std::vector<std::string>& stateFiles) {
  auto baseName = [](const std::string& name) {
    return AsciiUpperCase(name.substr(name.find_last_of("/\\") + 1));
  };
  const std::string unpacking = "Unpacking PLAYER";
  size_t line = output.rfind(unpacking);
  // atoi stops at the first character that is no digit, so "Unpacking PLAYER11.RST:" gives 11.
  // Output without such a line gives 0, meaning no player.
  int stopped = line == std::string::npos ? 0 : std::atoi(output.c_str() + line + unpacking.size());
  std::string resultFile = "PLAYER" + std::to_string(stopped) + ".RST";
  bool resultFileStays = false;
  for (const auto& [name, bytes] : now) resultFileStays |= baseName(name) == resultFile;
  for (const auto& [name, bytes] : now) {
    auto old = before.find(name);
    auto made = withRoom.find(name);
    if ((old != before.end() && old->second == bytes) ||
        (made != withRoom.end() && made->second == bytes)) {
      continue;
    }
    if (std::find(stateFiles.begin(), stateFiles.end(), name) != stateFiles.end() ||
        AsciiUpperCase(name).ends_with(TemporaryNameFor(""))) {
      continue;
    }
    std::string base = baseName(name);
    // The test for more than 0 matters: a file without a number has player 0 and would otherwise
    // match a run that names no player.
    EXPECT_TRUE(stopped > 0 && PlayerOfFile(base) == stopped)
        << name << " is neither old nor new, nor a file of the player the run stopped at";
    EXPECT_TRUE(resultFileStays) << name << " is cut, and " << resultFile << " is gone";
  }
}

void ExpectRepaired(const std::map<std::string, std::string>& now,
                    const std::map<std::string, std::string>& wanted,
                    const std::vector<std::string>& stateFiles, const std::string& output) {
  // Takes the map by value, so erasing entries leaves the caller's maps as they are.
  auto others = [&](std::map<std::string, std::string> files) {
    for (const auto& name : stateFiles) files.erase(name);
    std::erase_if(files, [](const auto& file) {
      return AsciiUpperCase(file.first).ends_with(TemporaryNameFor(""));
    });
    return files;
  };
  auto is = others(now), want = others(wanted);
  for (const auto& [name, bytes] : want) {
    // The count comes first, since operator[] on a missing name would add an empty entry to `is`,
    // which the loop below would then report as an extra file.
    EXPECT_TRUE(is.count(name) && is[name] == bytes) << name << " is not repaired: " << output;
  }
  for (const auto& [name, bytes] : is) EXPECT_TRUE(want.count(name)) << name << " stays";
}

void ExpectNoTemporaryFileLeft(const MemoryFileSystem& disk) {
  const std::string ending = TemporaryNameFor("");
  for (const auto& [name, bytes] : disk.Files()) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_FALSE(upper.ends_with(ending)) << name << " left behind";
  }
}

namespace {

// The target of a temporary file's name ("GAME\\INIT.TMP.1.QVNEW" gives
// "GAME\\INIT.TMP"), or empty for another name.
std::string TargetOfTemporary(const std::string& name) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    std::string ending = TemporaryNameFor("", attempt);
    // The name must be longer than the ending, because an empty result stands for a name that is
    // not temporary. The comparison heeds case.
    if (name.size() > ending.size() && name.ends_with(ending)) {
      return name.substr(0, name.size() - ending.size());
    }
  }
  return {};
}

// One attempt to replace a file, followed through the log from the creation of its temporary file.
// A target replaced twice has two of these.
struct Replacement {
  std::string target;
  std::string temporary;
  bool failed = false;       // an operation before the rename failed
  bool unconfirmed = false;  // renamed, the directory sync failed
  bool renamed = false;
  bool confirmed = false;  // renamed and the directory synced
  bool metFirstFailure = false;
  // Positions in the log, 0 until such an operation is seen; comparing them gives the order of the
  // steps.
  size_t lastWrite = 0, lastSync = 0, lastClose = 0;
};

}  // namespace

// Works in two passes: the first rebuilds the replacements from the log and checks the order of
// their steps, the second holds the console text against the outcome of each.
void ExpectReplacementsReported(const std::vector<FaultyFileSystem::Operation>& log,
                                const std::string& output, const ReplacementReports& reports) {
  using Kind = FaultyFileSystem::Kind;
  std::vector<Replacement> replacements;
  std::map<std::string, size_t> open;  // temporary name -> replacement
  bool anyFailure = false;
  // Renamed into place, waiting for the directory sync that confirms them:
  // several replacements may share one.
  std::vector<size_t> renamed;
  for (size_t i = 0; i < log.size(); ++i) {
    const auto& op = log[i];
    // True for one operation at most, the earliest failure in the log. It is worked out before
    // other files are skipped, so a failure on one of those takes the place too and leaves no
    // replacement with metFirstFailure.
    bool first = op.failed && !anyFailure;
    anyFailure = anyFailure || op.failed;
    if (op.kind == Kind::kSyncDirectory) {
      // One directory sync settles all the renames waiting for it, and the list is then emptied so
      // that a later sync does not change their outcome.
      for (size_t k : renamed) {
        replacements[k].unconfirmed = op.failed;
        replacements[k].confirmed = !op.failed;
        replacements[k].metFirstFailure = replacements[k].metFirstFailure || first;
      }
      renamed.clear();
      continue;
    }
    std::string target = TargetOfTemporary(op.name);
    if (target.empty()) continue;
    if (op.kind == Kind::kCreate) {
      replacements.push_back({target, op.name});
      // A failed creation is entered as well, so that its failure is recorded below. A reused
      // temporary name now points to the newer replacement.
      open[op.name] = replacements.size() - 1;
    }
    auto found = open.find(op.name);
    if (found == open.end()) continue;
    Replacement& r = replacements[found->second];
    if (op.kind == Kind::kDelete) {  // abandoned
      // The replacement stays in the vector with the failure it met, so the second pass still
      // expects a report of it.
      open.erase(found);
      continue;
    }
    r.failed = r.failed || op.failed;
    r.metFirstFailure = r.metFirstFailure || first;
    // Creation counts as a write, so even an empty file needs a sync after it was made.
    if (op.kind == Kind::kCreate || op.kind == Kind::kWrite) r.lastWrite = i;
    if (op.kind == Kind::kSync && !op.failed) r.lastSync = i;
    if (op.kind == Kind::kClose && !op.failed) r.lastClose = i;
    if (op.kind == Kind::kRename && !op.failed) {
      EXPECT_FALSE(r.failed) << r.temporary << " renamed into place after a failed operation";
      // With the creation at 3, a write at 4, the sync at 5 and the close at 6, both comparisons
      // hold. A further write at 6 would fail the first, since its bytes come after the sync.
      EXPECT_GT(r.lastSync, r.lastWrite) << r.temporary << " not synced after its last write";
      EXPECT_GT(r.lastClose, r.lastSync) << r.temporary << " not closed after its sync";
      r.renamed = true;
      // Kept as an index, because the vector may move its elements as it grows.
      renamed.push_back(found->second);
      open.erase(found);
    }
  }
  auto has = [&](const std::string& text) { return output.find(text) != std::string::npos; };
  // A target replaced more than once in a run (once per player, say) may
  // have one replacement reported and another not: the texts cannot tell
  // them apart.
  std::set<std::string> reportedTargets;
  for (const Replacement& r : replacements) {
    // Collected before any check, as a later replacement of the same target may be the one that
    // explains a message.
    if (r.failed || r.unconfirmed) reportedTargets.insert(r.target);
  }
  for (const Replacement& r : replacements) {
    bool failureReported = false;
    for (const std::string& text : reports.failed(r.target)) failureReported |= has(text);
    bool unconfirmedReported = has(reports.unconfirmed(r.target));
    // Only the replacement that met the first failure must be reported; one that failed later in
    // the run is held to nothing here. A rename with no directory sync after it in the log is
    // neither confirmed nor unconfirmed, and is not judged either.
    if (r.metFirstFailure && r.failed) {
      EXPECT_TRUE(failureReported)
          << "failure of the replacement of " << r.target << " not reported:\n"
          << output;
    } else if (r.metFirstFailure && r.unconfirmed) {
      EXPECT_TRUE(unconfirmedReported && !failureReported)
          << r.target << " in place but not confirmed, reported otherwise:\n"
          << output;
    } else if (r.confirmed && !r.failed && !reportedTargets.count(r.target) &&
               !(reports.sharedTexts && reports.sharedTexts(r.target))) {
      EXPECT_FALSE(failureReported || unconfirmedReported)
          << r.target << " replaced, but reported as not:\n"
          << output;
    }
  }
}

void TakeEveryTemporaryName(const std::string& path) {
  // Covers the same attempt numbers that TargetOfTemporary recognises.
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    MakeDirectory(TemporaryNameFor(path, attempt));
  }
}

}  // namespace qv::testing
