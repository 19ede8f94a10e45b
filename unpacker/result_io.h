// Reading the result file and writing the data files. Reads of the result
// file that come up short set the run's result-file error; data files remember
// whether every byte reached the disk, so that a result file is never erased
// while its data are missing. Both sides work from memory, so that the many
// small pieces of a result file cost few system calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_system.h"
#include "unpacker/byte_buffer.h"
#include "unpacker/run_state.h"

namespace qv::unpacker {

// The open result file of one player. A file of up to `wholeFileLimit` bytes
// is read into memory at once and served from there; a larger one, or one
// whose reading fails, is read piece by piece as asked. Either way a read
// sees the bytes the file holds, and one past its end comes up short.
class ResultReader {
 public:
  // A result file at the limits of the format takes a few megabytes.
  static constexpr int64_t kWholeFileLimit = 8 << 20;

  ResultReader(RunState& run, FileSystem::Handle handle, int64_t wholeFileLimit = kWholeFileLimit);
  ~ResultReader() { run_.buffers.Give(std::move(bytes_)); }
  ResultReader(const ResultReader&) = delete;
  ResultReader& operator=(const ResultReader&) = delete;

  // Goes to a file offset. An offset before the start of the file (a pointer
  // of 0) or a failed seek makes the next read fail.
  void SeekTo(int64_t offset);
  // Reads `count` bytes; when fewer arrive, sets the result-file error and
  // returns false.
  bool ReadExactly(void* buffer, size_t count);
  // Reads up to `count` bytes and returns how many arrived; never an error.
  size_t ReadSome(void* buffer, size_t count);

 private:
  // True when the whole file is now in `bytes_`.
  bool LoadWholeFile(int64_t limit);
  size_t ReadFromMemory(void* buffer, size_t count);
  size_t ReadFromFile(void* buffer, size_t count);

  RunState& run_;
  FileSystem::Handle handle_;
  bool inMemory_ = false;
  ByteBuffer bytes_;
  int64_t position_ = 0;  // in memory only
  bool seekFailed_ = false;
};

// A data file being written. The bytes collect in memory and go to the file
// in large blocks: when a write does not continue or overwrite what is held,
// when a megabyte is held, and before a read, the sync and the close (also
// the one of the destructor). Failures are sticky: after the first one nothing
// more is written and Ok() stays false. When `report` is set, a failure of a
// write or of the final sync and close is noted in the run as an unwritten
// file; a failed Create is left to the caller. A failed write of the file
// shows at the next flush, at the latest in Close.
class OutputFile {
 public:
  OutputFile(RunState& run, std::string path, bool report = true)
      : run_(run), path_(std::move(path)), report_(report), pending_(run.buffers.Take()) {}
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates or replaces the file. False when it cannot be created.
  bool Create();
  // Opens an existing file for reading and writing.
  bool OpenExisting();
  // Create, noting a failure in the run.
  bool CreateOrReport();

  // Write goes on where the last write ended.
  bool Write(const void* data, size_t size);
  bool WriteAt(int64_t offset, const void* data, size_t size);
  // Reads up to `size` bytes from `offset` (for a count word kept in the
  // file); returns how many arrived.
  size_t ReadAt(int64_t offset, void* data, size_t size);
  // Writes the bytes held, syncs the data to the disk when the result file is
  // to be erased, then closes. False when the file was not written in full.
  bool Close();

  bool Ok() const { return open_ && !failed_; }
  const std::string& path() const { return path_; }

 private:
  static constexpr size_t kFlushSize = size_t{1} << 20;

  void Fail();
  // Writes the bytes held to their place in the file.
  bool Flush();
  bool Opened(bool ok);

  RunState& run_;
  std::string path_;
  bool report_;
  FileSystem::Handle handle_ = -1;
  bool open_ = false;
  bool failed_ = false;
  ByteBuffer pending_;  // the bytes from pendingStart_ on, not yet written
  int64_t pendingStart_ = 0;
  int64_t nextWrite_ = 0;     // where Write goes on
  int64_t filePosition_ = 0;  // of the handle; -1 when not known
};

// A block from the program's heap, released when it goes.
class HeapBuffer {
 public:
  HeapBuffer(Heap& heap, size_t size)
      : heap_(heap), size_(size), data_(static_cast<uint8_t*>(heap.Allocate(size))) {}
  ~HeapBuffer() { heap_.Free(data_, size_); }
  HeapBuffer(const HeapBuffer&) = delete;
  HeapBuffer& operator=(const HeapBuffer&) = delete;

  bool Ok() const { return data_ != nullptr; }
  uint8_t* data() { return data_; }
  size_t size() const { return size_; }

 private:
  Heap& heap_;
  size_t size_;
  uint8_t* data_;
};

// Deletes a file of the game directory, ignoring any failure.
void DeleteFile(RunState& run, std::string_view fileName);

// The sum of the bytes, as unsigned values, in 32 bits.
uint32_t ByteSum(const uint8_t* data, size_t size);

}  // namespace qv::unpacker
