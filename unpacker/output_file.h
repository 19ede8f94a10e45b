// Writing a data file. A data file remembers whether every byte reached the
// disk, so that a result file is never erased while its data are missing; its
// bytes collect in memory and go to the file in few system calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_system.h"
#include "unpacker/byte_buffer.h"
#include "unpacker/run_state.h"

namespace qv::unpacker {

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
  // file); returns how many arrived. A failed seek or read fails the file.
  size_t ReadAt(int64_t offset, void* data, size_t size);
  // Writes the bytes held and closes. When the result file is to be erased,
  // the data go to the disk first: a reported file starts its write-back and
  // is left open to the run's SyncDataFiles, which reports a failed sync or
  // close; any other file is synced here. False when the file was not written
  // in full (as far as known here).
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

}  // namespace qv::unpacker
