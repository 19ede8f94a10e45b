// Reading the result file and writing the data files. Reads of the result
// file that come up short set the run's result-file error; data files remember
// whether every byte reached the disk, so that a result file is never erased
// while its data are missing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_system.h"
#include "unpacker/run_state.h"

namespace qv {

// The open result file of one player.
class ResultReader {
 public:
  ResultReader(RunState& run, FileSystem::Handle handle) : run_(run), handle_(handle) {}

  // Goes to a file offset. An offset before the start of the file (a pointer
  // of 0) or a failed seek makes the next read fail.
  void SeekTo(int64_t offset);
  // Reads `count` bytes; when fewer arrive, sets the result-file error and
  // returns false.
  bool ReadExactly(void* buffer, size_t count);
  // Reads up to `count` bytes and returns how many arrived; never an error.
  size_t ReadSome(void* buffer, size_t count);

 private:
  RunState& run_;
  FileSystem::Handle handle_;
  bool seekFailed_ = false;
};

// A data file being written. Failures are sticky: after the first one nothing
// more is written and Ok() stays false. When `report` is set, a failure of a
// write or of the final sync and close is noted in the run as an unwritten
// file; a failed Create is left to the caller.
class OutputFile {
 public:
  OutputFile(RunState& run, std::string path, bool report = true)
      : run_(run), path_(std::move(path)), report_(report) {}
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates or replaces the file. False when it cannot be created.
  bool Create();
  // Opens an existing file for reading and writing.
  bool OpenExisting();
  // Create, noting a failure in the run.
  bool CreateOrReport();

  bool Write(const void* data, size_t size);
  bool WriteAt(int64_t offset, const void* data, size_t size);
  // Reads up to `size` bytes from `offset` (for a count word kept in the
  // file); returns how many arrived.
  size_t ReadAt(int64_t offset, void* data, size_t size);
  // Syncs the data to the disk when the result file is to be erased, then
  // closes. False when the file was not written in full.
  bool Close();

  bool Ok() const { return open_ && !failed_; }
  const std::string& path() const { return path_; }

 private:
  void Fail();

  RunState& run_;
  std::string path_;
  bool report_;
  FileSystem::Handle handle_ = -1;
  bool open_ = false;
  bool failed_ = false;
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

}  // namespace qv
