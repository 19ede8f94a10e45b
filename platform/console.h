// The console: standard output for all text, standard input for answers.
// Programs write code page 437 text with their own line ends; the console shows
// it the way this host expects (HostFromDos): bytes 0x80..0xFF as the UTF-8
// form of their CP437 character, a name's escaped characters as the host
// spells them, CR LF as a plain LF. A bare CR stays the byte 0x0D, so a
// progress line can still be overwritten. Typed lines come in as program text
// (DosFromHost). Each line reaches the output stream's device when it is
// complete: the console flushes the stream at every line end, so a program
// shows its lines as it makes them.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace qv {

class Console {
 public:
  Console(std::istream& in, std::ostream& out) : in_(in), out_(out) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  ~Console() { Flush(); }

  void Write(std::string_view text);
  // The text and a DOS line end (CR LF), the way every program ends a line.
  void WriteLine(std::string_view text = {});
  // Flushes pending output (Flush) and reads one line: the bytes up to LF,
  // without a CR right before it. False at the end of input (no more bytes
  // at all).
  bool ReadLine(std::string& line);
  // Writes out everything written so far, a line still open included: a
  // progress line shows at once.
  void Flush();

 private:
  // Writes console text in the host's form, flushing at a line end.
  void Show(std::string_view shown);

  std::istream& in_;
  std::ostream& out_;
  std::string pending_;  // the end of a write that may be the start of an escape
};

}  // namespace qv
