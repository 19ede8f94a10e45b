// Reading the result file of one player. Reads that come up short note the
// unpacking's status as a faulty result file. The file is served from memory, so that the many
// small pieces of a result file cost few system calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/byte_buffer.h"
#include "platform/file_system.h"
#include "unpacker/run_state.h"
#include "unpacker/unpack_status.h"

namespace qv::unpacker {

// The open result file of one player. A file of up to `wholeFileLimit` bytes
// is read into memory at once and served from there; a larger one, or one
// whose reading fails, is read piece by piece as asked. Either way a read
// sees the bytes the file holds, and one past its end comes up short.
class ResultReader {
 public:
  // A result file at the limits of the format takes a few megabytes.
  static constexpr int64_t kWholeFileLimit = 8 << 20;

  ResultReader(RunState& run, UnpackStatus& status, FileSystem::Handle handle,
               int64_t wholeFileLimit = kWholeFileLimit);
  ~ResultReader() { run_.buffers.Give(std::move(bytes_)); }
  ResultReader(const ResultReader&) = delete;
  ResultReader& operator=(const ResultReader&) = delete;

  // Goes to a file offset. An offset before the start of the file (a pointer
  // of 0) or a failed seek makes the next read fail.
  void SeekTo(int64_t offset);
  // Reads `count` bytes; when fewer arrive, notes a faulty result file and
  // returns false.
  bool ReadExactly(void* buffer, size_t count);
  // Reads up to `count` bytes and returns how many arrived; coming up short
  // is no error, but a read the disk refuses notes a faulty result file.
  size_t ReadSome(void* buffer, size_t count);
  // The next `count` bytes where the file is held in memory, passed over as
  // a read would; null, with nothing read, when the file is not in memory or
  // holds fewer bytes there (ReadExactly then tells what arrives).
  const uint8_t* View(size_t count);
  // True when every later read is sure to give nothing: the file is held in
  // memory and read to its end (or a seek failed). A file read from the disk
  // is never known to be at its end, as a refused read may succeed again.
  bool AtEnd() const {
    return seekFailed_ || (inMemory_ && position_ >= static_cast<int64_t>(bytes_.size()));
  }

 private:
  // True when the whole file is now in `bytes_`.
  bool LoadWholeFile(int64_t limit);
  size_t ReadFromMemory(void* buffer, size_t count);
  size_t ReadFromFile(void* buffer, size_t count);

  RunState& run_;
  UnpackStatus& status_;
  FileSystem::Handle handle_;
  bool inMemory_ = false;
  ByteBuffer bytes_;
  int64_t position_ = 0;  // in memory only
  bool seekFailed_ = false;
};

}  // namespace qv::unpacker
