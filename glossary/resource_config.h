// The resource configuration file qv-res.cfg: a DOS text file with one
// additional resource file per line, optionally followed by ";" and a comment.
// It is read line by line as DOS text: a CR ends a line and an LF right after it belongs to the
// line end (any other LF is an ordinary character), a 0x1A byte ends the text, and a line keeps at
// most 255 characters (the rest of a longer line is skipped).
#pragma once

#include <cstdint>
#include <string_view>

#include "common/text.h"
#include "platform/file_system.h"

namespace qv::glossary {

inline constexpr std::string_view kResourceConfigName = "qv-res.cfg";

// The file name a configuration line registers: the text before its first
// ";", without blanks (NUL, tab, space) at both ends. Empty for blank and
// comment lines.
Text RegisteredName(const Text& line);
// The same for a line as the file holds it: the player writes qv-res.cfg in
// the host's character set, so the name comes back as program text
// (code_page.h).
Text RegisteredHostName(const Text& hostLine);

class DosTextReader {
 public:
  // The bytes one read of the file asks for.
  static constexpr size_t kBufferSize = 4096;

  // Reads through `handle`, which stays the caller's to close.
  DosTextReader(FileSystem& files, FileSystem::Handle handle) : files_(files), handle_(handle) {}

  // True at the end of the text (end of file, a 0x1A byte, or a read error).
  bool AtEnd();
  // The next line; an empty text at the end.
  Text ReadLine();
  // The DOS code of the first read error, or 0.
  int Failure() const { return failure_; }

 private:
  // The next byte without taking it, or -1 at the end of the text.
  int Peek();
  void Take() { ++next_; }

  FileSystem& files_;
  FileSystem::Handle handle_;
  uint8_t buffer_[kBufferSize];
  size_t next_ = 0;
  size_t filled_ = 0;
  bool ended_ = false;
  int failure_ = 0;
};

}  // namespace qv::glossary
