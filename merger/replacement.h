// A file written under a temporary name beside its final name and moved into
// place only when complete, so that an interrupted or failed run leaves the
// old file (or its absence) as it was, and no temporary file behind. What is
// written goes to the file in large blocks.
#pragma once

#include <memory>

#include "common/stream.h"
#include "common/text.h"
#include "common/buffered_streams.h"
#include "platform/file_system.h"

namespace qv::merger {

class ReplacementFile {
 public:
  // Creates the temporary file; Created() tells whether that worked.
  ReplacementFile(FileSystem& files, const Text& name);
  // Removes the temporary file unless it was committed.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  bool Created() const { return stream_ != nullptr && stream_->Status == kStreamOk; }
  Stream& stream() { return *buffered_; }
  // Moves the data into place when every write succeeded; false (with the
  // temporary file removed and the old file kept) otherwise.
  bool Commit();

 private:
  void Discard();

  FileSystem& files_;
  Text name_;
  Text temporary_;
  std::unique_ptr<DosFileStream> stream_;
  std::unique_ptr<WriteBehindStream> buffered_;  // over stream_
  bool done_ = false;
};

}  // namespace qv::merger
