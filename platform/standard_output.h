// Standard output of this process, as the console writes it. The console
// sends each line when it is complete (Console::Write); what it has made of a
// line still open waits here, in a fixed buffer of the process, so that an
// interrupt can write it too before the program ends (WritePendingOutput).
// A write that fails (a full device, a reader that has gone while SIGPIPE is
// ignored, a closed handle) is noted, and the program goes on without its
// console: HostMain reports it at the end (ExitCodeAfterConsole).
#pragma once

#include <string_view>

#include "platform/console.h"

namespace qv {

// The one console output over standard output; HostMain makes it. Bytes wait
// until the console flushes or until the buffer is full. A Windows console
// window gets them as UTF-16 (WriteToConsoleWindow), so it shows the code page
// 437 characters whatever its code page.
class StandardOutput : public ConsoleOutput {
 public:
  StandardOutput() = default;
  ~StandardOutput() override { Flush(); }
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  bool Put(std::string_view bytes) override;
  bool Flush() override;
};

// Writes the bytes that wait in StandardOutput. The interrupt handler calls
// it before the program ends. On POSIX it is async-signal-safe, and bytes
// that were being written when the signal came count as written. On Windows,
// where the handler runs on a thread of its own, it waits for a write in
// progress and keeps standard output to itself from then on.
void WritePendingOutput();

// The error of the first write to standard output that failed, as an errno
// value (on Windows, the one its system error stands for), or 0 while every
// write succeeded.
int StandardOutputError();

// Writes `text` to standard error as it stands; a failure there goes unsaid.
void WriteStandardError(std::string_view text);

}  // namespace qv
