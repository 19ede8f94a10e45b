// The Windows side of the process: the path rule for parameters, the command
// line as Windows passes it, the program's own path from its module, and the
// standard streams: the console's bytes go out unchanged (StandardOutput
// writes the handle itself) and come in unchanged (binary mode), or through a
// console window's own UTF-16 calls when they are one.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <iostream>

#include "platform/code_page.h"
#include "platform/interrupts.h"
#include "platform/process.h"
#include "platform/standard_output.h"
#include "platform/windows_command_line.h"
#include "platform/windows_console.h"
#include "platform/windows_file_system.h"

namespace qv {

bool Host::IsPathParameter(std::string_view) const { return false; }

namespace {

std::string OwnPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return Utf8FromWide(path);
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

int HostMain(int, char**, std::string_view programName, RunFunction run) {
  std::ios::sync_with_stdio(false);
  RemoveTemporaryFilesOnInterrupt();
  _setmode(_fileno(stdin), _O_BINARY);
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  ConsoleWindowInput typedInput(input);
  std::istream typed(&typedInput);
  StreamInput typedOrStandard(IsConsoleWindow(input) ? typed : std::cin);
  StandardOutput standardOutput;
  WindowsFileSystem files;
  Heap heap;
  XmsDriver xms;
  Console console(typedOrStandard, standardOutput);
  Host host{files, heap, xms, console, {}, DosFromHost(OwnPath()), {}};
  const wchar_t* line = GetCommandLineW();
  for (const std::string& parameter : WindowsParameters(line)) {
    host.args.push_back(DosFromHost(parameter));
  }
  host.rawCommandTail = DosFromHost(WindowsCommandTail(line));
  return ExitCodeAfterConsole(programName, RunProgram(host, run));
}

}  // namespace qv
