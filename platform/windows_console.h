// Standard input and output when they are a Windows console window. A window
// takes UTF-16 text whatever its code page, so the console's UTF-8 goes out
// through WriteConsoleW (the code page 437 characters show as they should),
// and typed lines come in through ReadConsoleW as UTF-8, the form that names
// have everywhere else on this host.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>

namespace qv {

// True when `handle` (a Win32 HANDLE) is a console window.
bool IsConsoleWindow(void* handle);

// Writes the UTF-8 `bytes` to the console window `console` in UTF-16, but a
// UTF-8 sequence cut at their end, which waits for its remaining bytes;
// `taken` gets how many bytes it took. False when the window refused them
// (GetLastError says why).
bool WriteToConsoleWindow(void* console, const char* bytes, size_t size, size_t& taken);

class ConsoleWindowInput : public std::streambuf {
 public:
  explicit ConsoleWindowInput(void* console) : console_(console) {}

 protected:
  // The next typed text. Ctrl-Z at the start of a line ends the input, as it
  // does in the C run-time, and so does a failed read; the end stays.
  int_type underflow() override;

 private:
  void* console_;
  std::string typed_;
  bool atLineStart_ = true;
  bool ended_ = false;
};

}  // namespace qv
