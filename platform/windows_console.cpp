/*
 * Converts between the program's UTF-8 and a console window's UTF-16. Output is cut back to whole
 * sequences, and the caller keeps the bytes past `taken` for its next write. Input refills the
 * stream buffer from one console read at a time.
 */
#include "platform/windows_console.h"

#include <windows.h>

#include <string_view>

#include "platform/windows_file_system.h"

namespace qv {
namespace {

// The length of `bytes` without a UTF-8 sequence cut at the end.
size_t CompleteLength(const char* bytes, size_t size) {
  for (size_t back = 1; back <= 3 && back <= size; ++back) {
    auto byte = static_cast<unsigned char>(bytes[size - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    // Bytes 41 E2 96 end in a lead that needs 3 bytes but has back = 2, so the length is 3 - 2 = 1
    // and E2 96 wait.
    size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return needed > back ? size - back : size;
  }
  return size;
}

constexpr wchar_t kCtrlZ = 0x1A;
constexpr DWORD kTypedChunk = 1024;

}  // namespace

bool IsConsoleWindow(void* handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

bool WriteToConsoleWindow(void* console, const char* bytes, size_t size, size_t& taken) {
  taken = CompleteLength(bytes, size);
  if (taken == 0) return true;
  int length = static_cast<int>(taken);
  int wideLength = MultiByteToWideChar(CP_UTF8, 0, bytes, length, nullptr, 0);
  if (wideLength <= 0) return true;
  std::wstring wide(static_cast<size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes, length, wide.data(), wideLength);
  DWORD written = 0;
  return WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

ConsoleWindowInput::int_type ConsoleWindowInput::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (ended_) return traits_type::eof();
  wchar_t wide[kTypedChunk];
  DWORD n = 0;
  if (!ReadConsoleW(console_, wide, kTypedChunk, &n, nullptr) || n == 0 ||
      (atLineStart_ && wide[0] == kCtrlZ)) {
    ended_ = true;
    return traits_type::eof();
  }
  typed_ = Utf8FromWide(std::wstring_view(wide, n));
  // A line longer than the chunk takes several reads, so Ctrl-Z ends the input only when the text
  // before it ended in a newline.
  atLineStart_ = !typed_.empty() && typed_.back() == '\n';
  // The get area points into typed_, which must stay unchanged until these bytes are read.
  setg(typed_.data(), typed_.data(), typed_.data() + typed_.size());
  return gptr() < egptr() ? traits_type::to_int_type(*gptr()) : traits_type::eof();
}

}  // namespace qv
