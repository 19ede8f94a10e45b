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
#include <memory>
#include <string>
#include <string_view>

namespace qv {

// Where the console's typed bytes come from.
class ConsoleInput {
 public:
  virtual ~ConsoleInput() = default;
  // The next byte (0 to 255), or -1 at the end of input; asked again after
  // the end, it reads again.
  virtual int Get() = 0;
};

// Where the console's shown bytes go. A failure is the output's end: the
// console sends it nothing more, as a stream that went bad takes nothing.
class ConsoleOutput {
 public:
  virtual ~ConsoleOutput() = default;
  // False when the bytes could not all be taken.
  virtual bool Put(std::string_view bytes) = 0;
  // Passes the bytes taken on to the device; false when that failed.
  virtual bool Flush() = 0;
};

// A C++ input stream as console input: a console window's reader, or an
// in-memory one.
class StreamInput : public ConsoleInput {
 public:
  explicit StreamInput(std::istream& in) : in_(in) {}
  int Get() override;

 private:
  std::istream& in_;
};

class Console {
 public:
  // A real run's console makes no C++ stream, whose locale would cost every
  // start of a program; tests and in-memory runs give streams.
  Console(ConsoleInput& in, ConsoleOutput& out) : in_(in), out_(out) {}
  Console(std::istream& in, std::ostream& out);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  ~Console();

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
  // Sends bytes to the output (and flushes it) until it fails once.
  void Send(std::string_view bytes, bool flush);

  // The adapters of the streams given, when streams are given.
  std::unique_ptr<ConsoleInput> streamIn_;
  std::unique_ptr<ConsoleOutput> streamOut_;
  ConsoleInput& in_;
  ConsoleOutput& out_;
  bool outputFailed_ = false;
  // A line ended by the end of input: the next read answers the end without
  // asking the input, as a stream at its end does.
  bool ended_ = false;
  std::string pending_;  // the end of a write that may be the start of an escape
};

}  // namespace qv
