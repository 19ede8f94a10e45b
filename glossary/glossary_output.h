// The glossary text file being written, and the console messages that go with
// it. After the first failed write, every further write, to the file and to
// the console alike, is skipped, so that the failure is reported once at the
// end. The text goes to the file in large blocks; what is held is written
// before each console message, so that a message never follows a failure.
#pragma once

#include <string_view>

#include "common/buffered_streams.h"
#include "common/stream.h"
#include "common/text.h"
#include "platform/process.h"

namespace qv::glossary {

// Whether a name from the help menu may be created as the glossary: not
// empty, not "..", and without "\", "/" or ":", so it stays in the current
// directory.
bool IsSafeOutputName(const Text& name);

class GlossaryOutput {
 public:
  // Creates (or empties) the file; Created() tells whether that worked.
  GlossaryOutput(Host& host, const Text& name);
  ~GlossaryOutput() { text_.Flush(); }  // what is held goes to the file however a run ends
  GlossaryOutput(const GlossaryOutput&) = delete;
  GlossaryOutput& operator=(const GlossaryOutput&) = delete;

  bool Created() const { return file_.Handle != -1; }
  // A failure of text not yet handed to the file shows once it is.
  bool Failed() const { return text_.Status != kStreamOk; }

  void Write(std::string_view text);
  void WriteLine(std::string_view text);
  // A console message, skipped after a failure.
  void Say(std::string_view text);
  // Closes the file; a failed close (a full disk may show only then) counts
  // as a failed write.
  void Close();
  // Reports a remembered failure once; the file may be incomplete.
  void ReportFailure();

 private:
  Host& host_;
  DosFileStream file_;
  WriteBehindStream text_;  // over file_'s handle
};

}  // namespace qv::glossary
