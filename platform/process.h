// What a program gets from the host for one run, and how a run ends. Each
// program is a run function over a Host that returns its exit code; every way
// of ending a run early (a fatal error, a run-time error) unwinds to
// RunProgram, so a whole run can be driven in-process by tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/halt.h"
#include "platform/heap.h"
#include "platform/xms_driver.h"

namespace qv {

struct Host {
  FileSystem& files;
  Heap& heap;
  XmsDriver& xms;
  Console& console;
  std::vector<std::string> args;  // the parameters, argv[1] on
  std::string programPath;        // the program file's own path name
  XmsLink xmsLink;

  // The raw command tail. A POSIX shell has split the line already, so there
  // (and on a host made without a raw tail) it is the parameters joined by
  // single spaces. Windows passes the line as typed: the tail (rawCommandTail)
  // is the text after the program name and the blanks behind it, every blank
  // kept and the quote marks taken away as the C run-time takes them, so
  // quoted words give the same tail as on POSIX.
  std::string CommandTail() const;
  // The one rule of this host for classifying a parameter. On POSIX, one that
  // begins with "/" is a path, not an option group, when it names an existing
  // file or directory, or when its folder (all before its last "/", the root
  // aside) is an existing directory: "/home/me/game" and "/home/me/no such
  // game" are directories, "/d/x" the options D and X. On Windows "/" begins
  // no absolute path, so such a parameter is always an option group, as under
  // DOS.
  bool IsPathParameter(std::string_view parameter) const;

  std::optional<std::string> rawCommandTail = std::nullopt;  // where the host passes one
};

using RunFunction = int (*)(Host& host);

// Runs `run` over `host` and returns the exit code, however the run ended.
int RunProgram(Host& host, RunFunction run);

// The exit code of a real run that ended with `code`: `code` when every write
// of its console reached standard output. When one failed, the run went on
// without its console, and the code is 1, after the line "NAME: standard
// output: REASON" (`programName`, then the error's text) on standard error: a
// script that cannot see the program's messages still sees that it failed.
inline constexpr int kConsoleUnwritable = 1;
int ExitCodeAfterConsole(std::string_view programName, int code);

// The executable's main: a host over this process (the host's files, standard
// input and output, the parameters, the program's own path, which on POSIX is
// StartPath and on Windows the module's file; on Windows also the raw command
// tail), then RunProgram, whose code ExitCodeAfterConsole gives back. The
// parameters, the tail and the path come in as program text (DosFromHost,
// code_page.h). Standard output gets the console's bytes unchanged (no LF to
// CR LF on Windows); a Windows console window is written in UTF-16, so it
// shows the code page 437 characters whatever its code page.
int HostMain(int argc, char** argv, std::string_view programName, RunFunction run);

#ifndef _WIN32
// The path a program was started by, links not resolved: `argv0` when it
// holds a "/", else the file that the shell found for it along `searchPath`
// (the PATH variable); either only when it leads to the running program's
// file. Failing that, the program file's real path.
std::string StartPath(const char* argv0, const char* searchPath);
#endif

}  // namespace qv
