// Writing a data file. A data file remembers whether every byte reached the
// disk, so that a result file is never erased while its data are missing; its
// bytes collect in memory and go to the file in few system calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/write_behind_file.h"
#include "unpacker/run_state.h"
#include "unpacker/unpack_status.h"

namespace qv::unpacker {

// A data file being written, through a write-behind file (WriteBehindFile,
// with its flush rules, read-back and sticky failure) that writes what it
// holds in one write once kFlushSize bytes are held: a data file written
// front to back goes to the disk in one write. When `report` is set, a
// failure of a write or of the final sync and close is noted in `status` as
// an unwritten file; a failed Create is left to the caller. A failed write of the file
// shows at the next flush, at the latest in Close (or in the destructor,
// which writes what is held).
class OutputFile {
 public:
  static constexpr size_t kFlushSize = size_t{1} << 20;

  OutputFile(RunState& run, UnpackStatus& status, std::string path, bool report = true)
      : run_(run),
        status_(status),
        path_(std::move(path)),
        report_(report),
        pending_(run.host.files, kFlushSize, SIZE_MAX, run.buffers.Take()) {}
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates or replaces the file. False when it cannot be created.
  bool Create();
  // For a file that players share (RACE.NM): writes a temporary file beside
  // it, which replaces it whole once the player's files are synced, so that
  // the earlier player's content stays until then. False when the
  // replacement cannot be made.
  bool Replace();
  // Opens an existing file for reading and writing.
  bool OpenExisting();
  // Create, noting a failure in `status`.
  bool CreateOrReport();

  // Write goes on where the last write ended.
  bool Write(const void* data, size_t size) { return WriteAt(nextWrite_, data, size); }
  bool WriteAt(int64_t offset, const void* data, size_t size) {
    if (!Ok()) return false;
    nextWrite_ = offset + static_cast<int64_t>(size);
    return Checked(pending_.WriteAt(offset, data, size));
  }
  // Reads up to `size` bytes from `offset` (for a count word kept in the
  // file); returns how many arrived. A failed seek or read fails the file.
  size_t ReadAt(int64_t offset, void* data, size_t size);
  // Writes the bytes held and closes. The data go to the disk before the
  // player's entries in the state files: the file starts its write-back and
  // is left open to the run's SyncDataFiles, which reports a failed sync or
  // close (of a file not reported, one of the Winplan section, as a failure
  // of that section). False when the file was not written in full (as far as
  // known here); a replacement is then abandoned.
  bool Close();

  bool Ok() const { return open_ && !failed_; }
  const std::string& path() const { return path_; }

 private:
  void Fail();
  // Notes a failure of the write-behind file; passes `ok` on.
  bool Checked(bool ok) {
    if (!ok) Fail();
    return ok;
  }
  bool Opened(bool ok);

  RunState& run_;
  UnpackStatus& status_;
  std::string path_;
  bool report_;
  std::unique_ptr<FileReplacement> replacement_;  // when made by Replace
  FileSystem::Handle handle_ = -1;
  bool open_ = false;
  bool failed_ = false;
  WriteBehindFile pending_;
  int64_t nextWrite_ = 0;  // where Write goes on
};

}  // namespace qv::unpacker
