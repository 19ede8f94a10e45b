// The Windows side of the process: the path rule for parameters, the command
// line as Windows passes it, the program's own path from its module, and a
// standard output that keeps its bytes (binary mode) or, in a console window,
// shows them in UTF-16 so that the code page 437 characters appear whatever
// the window's code page is.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <streambuf>

#include "platform/process.h"
#include "platform/windows_command_line.h"
#include "platform/windows_file_system.h"

namespace qv {

bool Host::IsPathParameter(std::string_view) const { return false; }

namespace {

// A stream buffer over a console window: UTF-8 in, WriteConsoleW out. A
// character cut by the end of the buffer waits for its remaining bytes.
class ConsoleWindowBuffer : public std::streambuf {
 public:
  explicit ConsoleWindowBuffer(HANDLE console) : console_(console) {
    setp(buffer_, buffer_ + kSize);
  }
  ~ConsoleWindowBuffer() override { sync(); }

 protected:
  int_type overflow(int_type c) override {
    WriteComplete();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (pptr() == epptr()) return traits_type::eof();
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }

  int sync() override {
    WriteComplete();
    return 0;
  }

 private:
  static constexpr int kSize = 4096;

  // The length of the pending bytes without a UTF-8 sequence cut at the end.
  static size_t CompleteLength(const char* bytes, size_t size) {
    for (size_t back = 1; back <= 3 && back <= size; ++back) {
      auto byte = static_cast<unsigned char>(bytes[size - back]);
      if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
      size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      return needed > back ? size - back : size;
    }
    return size;
  }

  void WriteComplete() {
    size_t pending = static_cast<size_t>(pptr() - pbase());
    size_t complete = CompleteLength(pbase(), pending);
    std::wstring wide;
    if (complete > 0) {
      int length = MultiByteToWideChar(CP_UTF8, 0, pbase(), static_cast<int>(complete), nullptr, 0);
      wide.resize(static_cast<size_t>(length > 0 ? length : 0));
      MultiByteToWideChar(CP_UTF8, 0, pbase(), static_cast<int>(complete), wide.data(), length);
    }
    DWORD written = 0;
    if (!wide.empty()) {
      WriteConsoleW(console_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    }
    size_t rest = pending - complete;
    for (size_t i = 0; i < rest; ++i) buffer_[i] = buffer_[complete + i];
    setp(buffer_, buffer_ + kSize);
    pbump(static_cast<int>(rest));
  }

  HANDLE console_;
  char buffer_[kSize];
};

bool IsConsoleWindow(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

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

int HostMain(int, char**, RunFunction run) {
  std::ios::sync_with_stdio(false);
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  ConsoleWindowBuffer windowBuffer(output);
  std::ostream window(&windowBuffer);
  WindowsFileSystem files;
  Heap heap;
  XmsDriver xms;
  Console console(std::cin, IsConsoleWindow(output) ? window : std::cout);
  Host host{files, heap, xms, console, {}, OwnPath(), {}};
  const wchar_t* line = GetCommandLineW();
  host.args = WindowsParameters(line);
  host.rawCommandTail = WindowsCommandTail(line);
  return RunProgram(host, run);
}

}  // namespace qv
