/*
 * Turns each way a run can end into console text and an exit code. The Halt functions throw, so
 * the program's destructors run before RunProgram writes the message; a failed allocation is
 * reported there too.
 */
#include "platform/process.h"

#include <new>

namespace qv {

std::string Host::CommandTail() const {
  if (rawCommandTail) return *rawCommandTail;
  std::string tail;
  for (size_t i = 0; i < args.size(); ++i) {
    // Going by the index, not by the tail's length, keeps the space beside an empty parameter:
    // "a", "", "b" join with two spaces.
    if (i > 0) tail += ' ';
    tail += args[i];
  }
  return tail;
}

void Halt(int code, std::string message) { throw ProgramExit{code, std::move(message)}; }

namespace {

// The one-line report of a run-time error.
std::string RunTimeErrorText(int code) {
  std::string what = code == kRunTimeHeapOverflow ? ": heap overflow." : ".";
  return "Runtime error " + std::to_string(code) + what + "\r\n";
}

}  // namespace

void HaltWithRunTimeError(int code) { Halt(code, RunTimeErrorText(code)); }

void HaltWithAbstractCall() { Halt(kRunTimeAbstractCall, "Objects: Call to abstract method.\r\n"); }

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
  host.console.Flush();
  host.files.ForgetCachedNames();
  return code;
}

}  // namespace qv
