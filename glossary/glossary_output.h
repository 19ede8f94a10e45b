// The glossary text file being written, and the console messages that go with
// it. The file is replaced as every file of the suite is (FileReplacement):
// the text goes to a temporary file beside it, and an existing glossary stays
// as it was until the new one is complete. After the first failed write,
// every further write, to the file and to the console alike, is skipped, so
// that the failure is reported once at the end. The text goes to the file in
// large blocks; what is held is written before each console message, so that
// a message never follows a failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/text.h"
#include "platform/byte_buffer.h"
#include "platform/file_system.h"
#include "platform/process.h"

namespace qv::glossary {

// Whether a name from the help menu may be created as the glossary: not
// empty, not "..", and without "\", "/" or ":", so it stays in the current
// directory.
bool IsSafeOutputName(const Text& name);

class GlossaryOutput {
 public:
  // The text held goes to the file once this much has come together, in one
  // write.
  static constexpr size_t kFlushSize = 32768;

  // Starts the replacement of the file; Created() tells whether that worked.
  // A run that ends before Close leaves the old file as it was.
  GlossaryOutput(Host& host, const Text& name);
  GlossaryOutput(const GlossaryOutput&) = delete;
  GlossaryOutput& operator=(const GlossaryOutput&) = delete;

  bool Created() const { return created_; }

  void Write(std::string_view text);
  void WriteLine(std::string_view text);
  // The text of a help page (ConvertPage), made where the text waits for the
  // file, without a copy.
  void WritePage(const uint8_t* page, uint16_t size);
  // A console message, skipped after a failure.
  void Say(std::string_view text);
  // Moves what was written into place, complete or not, when every write
  // succeeded; a failed write keeps the old file. A failed commit (a full disk
  // may show only then) counts as a failed write.
  void Close();
  // Reports a remembered failure once (the file may be incomplete), or a
  // glossary in place that the disk did not confirm.
  void ReportFailure();

 private:
  // Writes the text held, unless a write failed before.
  void Flush();
  void FlushWhenFull() {
    if (text_.size() >= kFlushSize) Flush();
  }

  Host& host_;
  std::string name_;
  FileReplacement replacement_;
  bool created_;
  bool unconfirmed_ = false;
  bool failed_ = false;
  ByteBuffer text_;  // not yet written to the temporary file
};

}  // namespace qv::glossary
