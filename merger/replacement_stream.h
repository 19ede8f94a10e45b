// The merger's output files as streams: a replacement of the file (the one
// policy of platform/file_system.h) written through a stream that gathers
// what is written into large blocks.
#pragma once

#include "common/buffered_streams.h"
#include "common/stream.h"
#include "common/text.h"
#include "platform/file_system.h"

namespace qv::merger {

class ReplacementStream {
 public:
  // Refuses a read-only target or a directory and creates the temporary
  // file; Created() tells whether that worked.
  ReplacementStream(FileSystem& files, const Text& name);
  ReplacementStream(const ReplacementStream&) = delete;
  ReplacementStream& operator=(const ReplacementStream&) = delete;

  bool Created() const { return replacement_.error() == 0; }
  // Only when Created().
  Stream& stream() { return buffered_; }
  // Moves the data into place when every write succeeded: 0,
  // kReplaceUnconfirmed (in place, the directory not synced), or the DOS code
  // of a failure, the old file kept and the temporary file removed.
  int Commit();

 private:
  FileReplacement replacement_;
  WriteBehindStream buffered_;  // over the temporary file
};

}  // namespace qv::merger
