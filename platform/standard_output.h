// Standard output of this process, as the console writes it. The console
// sends each line when it is complete (Console::Write); what it has made of a
// line still open waits here, in a fixed buffer of the process, so that an
// interrupt can write it too before the program ends (WritePendingOutput).
#pragma once

#include <streambuf>

namespace qv {

// The one stream buffer over standard output; HostMain makes it. Bytes wait
// until sync (the stream's flush) or until the buffer is full.
class StandardOutput : public std::streambuf {
 public:
  StandardOutput() = default;
  ~StandardOutput() override { sync(); }
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

 protected:
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int_type overflow(int_type c) override;
  int sync() override;
};

// Writes the bytes that wait in StandardOutput. The interrupt handler calls
// it before the program ends; on POSIX it is async-signal-safe. Bytes that
// were being written when the interrupt came count as written.
void WritePendingOutput();

}  // namespace qv
