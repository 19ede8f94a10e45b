#include "platform/process.h"

#include <unistd.h>

#include <climits>
#include <iostream>
#include <new>

#include "platform/posix_file_system.h"

namespace qv {

std::string Host::CommandTail() const {
  std::string tail;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) tail += ' ';
    tail += args[i];
  }
  return tail;
}

bool Host::IsPathParameter(std::string_view parameter) const {
  return !parameter.empty() && parameter[0] == '/' && PathExists(files, parameter);
}

void Halt(int code, std::string message) { throw ProgramExit{code, std::move(message)}; }

void HaltWithRunTimeError(int code) {
  std::string what = code == kRunTimeHeapOverflow ? ": heap overflow." : ".";
  Halt(code, "Runtime error " + std::to_string(code) + what + "\r\n");
}

void HaltWithAbstractCall() { Halt(kRunTimeAbstractCall, "Objects: Call to abstract method.\r\n"); }

int RunProgram(Host& host, RunFunction run) {
  int code;
  try {
    code = run(host);
  } catch (const ProgramExit& exit) {
    host.console.Write(exit.message);
    code = exit.code;
  } catch (const std::bad_alloc&) {
    host.console.Write("Runtime error 203: heap overflow.\r\n");
    code = kRunTimeHeapOverflow;
  }
  host.console.Flush();
  return code;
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
