// The POSIX side of the process: the path rule for parameters, the program's
// own path from /proc, and HostMain over the POSIX file system.
#include <unistd.h>

#include <climits>
#include <iostream>

#include "platform/posix_file_system.h"
#include "platform/process.h"

namespace qv {

bool Host::IsPathParameter(std::string_view parameter) const {
  return !parameter.empty() && parameter[0] == '/' && PathExists(files, parameter);
}

namespace {

std::string OwnPath(const char* argv0) {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n > 0) return std::string(buffer, static_cast<size_t>(n));
  return argv0 != nullptr ? argv0 : "";
}

}  // namespace

int HostMain(int argc, char** argv, RunFunction run) {
  std::ios::sync_with_stdio(false);
  PosixFileSystem files;
  Heap heap;
  XmsDriver xms;
  Console console(std::cin, std::cout);
  Host host{files, heap, xms, console, {}, OwnPath(argc > 0 ? argv[0] : nullptr), {}};
  for (int i = 1; i < argc; ++i) host.args.emplace_back(argv[i]);
  return RunProgram(host, run);
}

}  // namespace qv
