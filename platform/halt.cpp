/*
 * Ends a run by throwing ProgramExit from one place: the halts for run-time errors build their
 * code and message and pass them to Halt.
 */
#include "platform/halt.h"

namespace qv {

void Halt(int code, std::string message) { throw ProgramExit{code, std::move(message)}; }

std::string RunTimeErrorText(int code) {
  std::string what = code == kRunTimeHeapOverflow ? ": heap overflow." : ".";
  return "Runtime error " + std::to_string(code) + what + "\r\n";
}

void HaltWithRunTimeError(int code) { Halt(code, RunTimeErrorText(code)); }

void HaltWithAbstractCall() { Halt(kRunTimeAbstractCall, "Objects: Call to abstract method.\r\n"); }

}  // namespace qv
