// Writing a file through memory: the pieces a program writes (fields,
// records, whole data files) collect in memory and go to the file in few
// large system calls. QVSPLIT's data files and the stream that QVFUSE writes
// its output through both work this way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/byte_buffer.h"
#include "platform/file_system.h"

namespace qv {

// The bytes held go to the file in one run of writes, each of at most
// `largestWrite` bytes: when a write neither continues nor overwrites them,
// when `flushSize` bytes are held, before a read, and on Flush. A write of
// nothing writes nothing (it would cut the file). Failures are sticky: after
// the first one (a refused seek, write or read, or a short write of a full
// disk) nothing more is written, Ok() stays false and failure() tells which.
// A failed write of the file shows at the flush that meets it, at the latest
// in the owner's last Flush. The file's handle belongs to the owner, who opens
// and closes it; this never flushes on its own when it ends.
class WriteBehindFile {
 public:
  enum class Failure { kNone, kSeek, kWrite, kRead };

  // `bytes`: room to collect in (its contents do not matter).
  WriteBehindFile(FileSystem& files, size_t flushSize, size_t largestWrite, ByteBuffer bytes = {})
      : files_(files),
        flushSize_(flushSize),
        largestWrite_(largestWrite),
        pending_(std::move(bytes)) {}
  WriteBehindFile(const WriteBehindFile&) = delete;
  WriteBehindFile& operator=(const WriteBehindFile&) = delete;

  // Writes go to `handle` from now on, which stands at the start of the file;
  // the bytes held and a failure are forgotten.
  void Start(FileSystem::Handle handle);

  // Places the bytes at `offset` (a negative one fails the file). False once
  // the file has failed, also when this write's own flush met the failure.
  bool WriteAt(int64_t offset, const void* data, size_t size);
  // Reads up to `size` bytes from `offset`, after writing the bytes held;
  // returns how many arrived (fewer at the end of the file). A failed seek or
  // read fails the file, since what it holds is then not known, and gives 0.
  size_t ReadAt(int64_t offset, void* data, size_t size);
  // Writes the bytes held; false when the file has failed.
  bool Flush();

  bool Ok() const { return failure_ == Failure::kNone; }
  Failure failure() const { return failure_; }
  // The DOS code of the first failure; 0 for a short write or a negative
  // offset, which the file system does not refuse.
  int failureCode() const { return failureCode_; }

  // The room collected in, for another file; this holds nothing afterwards.
  ByteBuffer TakeBytes() { return std::move(pending_); }

 private:
  int64_t PendingEnd() const { return pendingStart_ + static_cast<int64_t>(pending_.size()); }
  bool Fail(Failure failure, int code);
  // Seeks the handle to `offset` unless it stands there.
  bool SeekTo(int64_t offset);

  FileSystem& files_;
  size_t flushSize_;
  size_t largestWrite_;
  FileSystem::Handle handle_ = -1;
  ByteBuffer pending_;  // the bytes from pendingStart_ on, not yet written
  int64_t pendingStart_ = 0;
  int64_t filePosition_ = 0;  // of the handle; -1 when not known
  Failure failure_ = Failure::kNone;
  int failureCode_ = 0;
};

// Inline: QVSPLIT writes its messages field by field.
inline bool WriteBehindFile::WriteAt(int64_t offset, const void* data, size_t size) {
  if (!Ok()) return false;
  if (offset < 0) return Fail(Failure::kSeek, kDosOk);  // no seek goes there
  if (pending_.empty()) {
    pendingStart_ = offset;
  } else if (offset < pendingStart_ || offset > PendingEnd()) {
    if (!Flush()) return false;
    pendingStart_ = offset;
  }
  if (size == 0) return true;
  auto at = static_cast<size_t>(offset - pendingStart_);
  if (pending_.size() < at + size) pending_.Resize(at + size);
  std::memcpy(pending_.data() + at, data, size);
  if (pending_.size() >= flushSize_) return Flush();
  return true;
}

}  // namespace qv
