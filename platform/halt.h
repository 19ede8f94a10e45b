// How a run ends early: Halt unwinds to the program's run loop (RunProgram,
// process.h), which writes the message and returns the code. Code at any
// layer may end a run, so this header depends on nothing of the host.
#pragma once

#include <string>

namespace qv {

// Thrown to end a run; RunProgram writes the message (if any) and returns the
// code. Programs call Halt rather than throwing it themselves.
struct ProgramExit {
  int code;
  std::string message;
};

[[noreturn]] void Halt(int code, std::string message);

inline constexpr int kRunTimeHeapOverflow = 203;
inline constexpr int kRunTimeAbstractCall = 255;

// The one-line report of a run-time error, line end included.
std::string RunTimeErrorText(int code);
// Ends the run with a one-line run-time error report and the code as exit code.
[[noreturn]] void HaltWithRunTimeError(int code);
// Ends the run for a call of a stream operation its class does not provide.
[[noreturn]] void HaltWithAbstractCall();

}  // namespace qv
