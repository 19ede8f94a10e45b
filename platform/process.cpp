/*
 * Turns a run's return, ProgramExit or exhausted memory into one exit code, which a failed
 * standard output then overrides.
 */
#include "platform/process.h"

#include <cstring>
#include <new>

#include "platform/standard_output.h"

namespace qv {

std::string Host::CommandTail() const {
  if (rawCommandTail) return *rawCommandTail;
  std::string tail;
  for (size_t i = 0; i < args.size(); ++i) {
    // An empty parameter still gets its space: "a", "", "b" give two spaces between a and b.
    if (i > 0) tail += ' ';
    tail += args[i];
  }
  return tail;
}

int RunProgram(Host& host, RunFunction run) {
  host.files.ForgetCachedNames();
  int code;
  try {
    code = run(host);
  } catch (const ProgramExit& exit) {
    host.console.Write(exit.message);
    code = exit.code;
  } catch (const std::bad_alloc&) {
    host.console.Write(RunTimeErrorText(kRunTimeHeapOverflow));
    code = kRunTimeHeapOverflow;
  }
  // Comes after the handlers so that their messages are flushed too.
  host.console.Flush();
  host.files.ForgetCachedNames();
  return code;
}

int ExitCodeAfterConsole(std::string_view programName, int code) {
  int error = StandardOutputError();
  if (error == 0) return code;
  WriteStandardError(std::string(programName) + ": standard output: " + std::strerror(error) +
                     "\n");
  // Replaces even a non-zero code: 3 becomes 1.
  return kConsoleUnwritable;
}

}  // namespace qv
