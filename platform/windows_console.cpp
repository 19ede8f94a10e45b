/*
 * Carries text between UTF-8 streams and a console window's UTF-16 calls. Output gathers in a
 * fixed buffer until it fills or is flushed; whole characters are then converted and a cut one
 * moves to the front for the next round. Input is read a piece at a time into a string that the
 * get area points into.
 */
#include "platform/windows_console.h"

#include <windows.h>

#include <string_view>

#include "platform/windows_file_system.h"

namespace qv {
namespace {

// The length of `bytes` without a UTF-8 sequence cut at the end.
size_t CompleteLength(const char* bytes, size_t size) {
  // Steps back to the last lead byte. For bytes ending in E2 96, E2 is found at back 2 but needs
  // 3, so both wait; once A0 follows, nothing is held back.
  for (size_t back = 1; back <= 3 && back <= size; ++back) {
    auto byte = static_cast<unsigned char>(bytes[size - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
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

ConsoleWindowOutput::ConsoleWindowOutput(void* console) : console_(console) {
  setp(buffer_, buffer_ + kSize);
}

ConsoleWindowOutput::int_type ConsoleWindowOutput::overflow(int_type c) {
  WriteComplete();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  if (pptr() == epptr()) return traits_type::eof();
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int ConsoleWindowOutput::sync() {
  WriteComplete();
  return 0;
}

void ConsoleWindowOutput::WriteComplete() {
  size_t pending = static_cast<size_t>(pptr() - pbase());
  size_t complete = CompleteLength(pbase(), pending);
  if (complete > 0) {
    int size = static_cast<int>(complete);
    int length = MultiByteToWideChar(CP_UTF8, 0, pbase(), size, nullptr, 0);
    if (length > 0) {
      std::wstring wide(static_cast<size_t>(length), L'\0');
      MultiByteToWideChar(CP_UTF8, 0, pbase(), size, wide.data(), length);
      DWORD written = 0;
      WriteConsoleW(console_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    }
  }
  size_t rest = pending - complete;
  for (size_t i = 0; i < rest; ++i) buffer_[i] = buffer_[complete + i];
  // setp puts the write position back at the start, so pbump has to count the kept bytes in again.
  setp(buffer_, buffer_ + kSize);
  pbump(static_cast<int>(rest));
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
  // A line longer than kTypedChunk arrives in pieces; Ctrl-Z heading a later piece is ordinary
  // text, because the piece before it did not end in a line feed.
  atLineStart_ = !typed_.empty() && typed_.back() == '\n';
  setg(typed_.data(), typed_.data(), typed_.data() + typed_.size());
  return gptr() < egptr() ? traits_type::to_int_type(*gptr()) : traits_type::eof();
}

}  // namespace qv
