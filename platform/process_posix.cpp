// The POSIX side of the process: the path rule for parameters, the path the
// program was started by, and HostMain over the POSIX file system.
#include <errno.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/code_page.h"
#include "platform/interrupts.h"
#include "platform/posix_file_system.h"
#include "platform/process.h"
#include "platform/standard_output.h"

namespace qv {

bool Host::IsPathParameter(std::string_view parameter) const {
  if (parameter.empty() || parameter[0] != '/') return false;
  if (PathExists(files, parameter)) return true;
  // The folder is what comes before the last name, closing "/" aside. The root
  // is the folder of every option group ("/d"), so it counts for none.
  size_t folder = parameter.find_last_of('/', parameter.find_last_not_of('/'));
  return folder != std::string_view::npos && folder > 0 &&
         IsExistingDirectory(files, parameter.substr(0, folder));
}

namespace {

constexpr const char* kOwnExecutable = "/proc/self/exe";

std::string RealPath() {
  char buffer[PATH_MAX];
  ssize_t n = readlink(kOwnExecutable, buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// True when `path` leads (through any links) to the running program's file.
// Without /proc to compare with, an existing regular file is taken.
bool IsThisProgram(const std::string& path) {
  struct stat candidate, self;
  if (stat(path.c_str(), &candidate) != 0 || !S_ISREG(candidate.st_mode)) return false;
  if (stat(kOwnExecutable, &self) != 0) return true;
  return candidate.st_dev == self.st_dev && candidate.st_ino == self.st_ino;
}

// True when `path` is the very name the program's file was executed by,
// which leads to that file as it did for the system that started it: no look
// at the file is needed then.
bool IsExecutedName(const std::string& path) {
#ifdef AT_EXECFN
  const char* executed = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  return executed != nullptr && path == executed;
#else
  (void)path;
  return false;
#endif
}

// Standard input, read in blocks as the console takes its answers. The run
// reads it through this buffer alone: the C and C++ libraries' standard
// streams, and their buffers, are not made at all.
class StandardInput : public ConsoleInput {
 public:
  int Get() override {
    if (next_ == filled_) {
      ssize_t n = 0;
      do {
        n = read(STDIN_FILENO, block_, sizeof block_);
      } while (n < 0 && errno == EINTR);
      if (n <= 0) return -1;
      next_ = 0;
      filled_ = static_cast<size_t>(n);
    }
    return block_[next_++];
  }

 private:
  unsigned char block_[4096];
  size_t next_ = 0;
  size_t filled_ = 0;
};

}  // namespace

std::string StartPath(const char* argv0, const char* searchPath) {
  std::string name = argv0 != nullptr ? argv0 : "";
  if (name.find('/') != std::string::npos) {
    if (IsExecutedName(name) || IsThisProgram(name)) return name;
  } else if (!name.empty() && searchPath != nullptr) {
    // The shell's own search: each directory of PATH in turn, an empty one
    // standing for the current directory.
    std::string_view directories = searchPath;
    for (;;) {
      size_t colon = directories.find(':');
      std::string_view directory = directories.substr(0, colon);
      std::string candidate =
          directory.empty() ? name
                            : std::string(directory) + (directory.back() == '/' ? "" : "/") + name;
      if (access(candidate.c_str(), X_OK) == 0 &&
          (IsExecutedName(candidate) || IsThisProgram(candidate))) {
        return candidate;
      }
      if (colon == std::string_view::npos) break;
      directories.remove_prefix(colon + 1);
    }
  }
  std::string real = RealPath();
  return real.empty() ? name : real;
}

int HostMain(int argc, char** argv, std::string_view programName, RunFunction run) {
  RemoveTemporaryFilesOnInterrupt();
  PosixFileSystem files;
  Heap heap;
  XmsDriver xms;
  StandardInput standardInput;
  StandardOutput standardOutput;
  Console console(standardInput, standardOutput);
  std::string startPath = StartPath(argc > 0 ? argv[0] : nullptr, std::getenv("PATH"));
  Host host{files, heap, xms, console, {}, DosFromHost(startPath), {}};
  for (int i = 1; i < argc; ++i) host.args.push_back(DosFromHost(argv[i]));
  return ExitCodeAfterConsole(programName, RunProgram(host, run));
}

}  // namespace qv
