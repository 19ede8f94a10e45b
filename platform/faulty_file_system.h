// A file system that fails chosen operations on purpose, for tests of what a
// program leaves behind when a disk fills up or a write fails. It forwards
// everything to another file system and counts the operations that change the
// disk (create, write, close, rename, delete, sync); the k-th of them fails,
// once or from then on. It also keeps a log of the counted operations, with
// the names they concern, so that a test can check their order (a file synced
// before another is deleted, say). Reads are counted apart, so that a read
// can fail part-way or come up short without moving the count of the
// operations that change the disk.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace qv {

class FaultyFileSystem : public FileSystem {
 public:
  enum class Mode { kOnce, kFromThenOn };
  enum class Kind { kOpen, kCreate, kWrite, kClose, kRename, kDelete, kSync, kSyncDirectory };
  // How a read fails: it delivers the first half of what it would have and
  // then reports a read fault (kError), or it delivers that half (at least a
  // byte) without an error, while the next read goes on behind it (kShort).
  enum class ReadFault { kError, kShort };
  struct Operation {
    Kind kind;
    std::string name;    // the file's name as opened or created; the old name of a rename
    std::string target;  // the new name of a rename
    bool failed;
  };

  explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

  // Fails the k-th counted operation (1 is the first); 0 fails nothing.
  void FailAt(uint64_t k, Mode mode) {
    failAt_ = k;
    mode_ = mode;
  }
  // Fails the k-th read (1 is the first); 0 fails none.
  void FailReadAt(uint64_t k, Mode mode, ReadFault fault) {
    failReadAt_ = k;
    readMode_ = mode;
    readFault_ = fault;
  }
  uint64_t Reads() const { return reads_; }
  uint64_t ReadFailures() const { return readFailures_; }
  // The counted operations so far, failed ones included, and their log (with
  // the opening of files, which is logged but neither counted nor failed).
  uint64_t Operations() const { return operations_; }
  uint64_t Failures() const { return failures_; }
  const std::vector<Operation>& Log() const { return log_; }

  int Open(std::string_view name, OpenAccess access, Handle& handle) override;
  int Create(std::string_view name, Handle& handle) override;
  // Counted and failed as a create.
  int CreateTemporary(std::string_view name, Handle& handle) override;
  int Close(Handle handle) override;
  int Read(Handle handle, void* buffer, size_t count, size_t& done) override;
  // A failed write behaves like a disk that runs out of room: the first half
  // of the bytes is written, and the short count is the only sign, as DOS
  // reports it.
  int Write(Handle handle, const void* buffer, size_t count, size_t& done) override;
  int Seek(Handle handle, int64_t offset, SeekOrigin origin, int64_t& position) override;
  int Sync(Handle handle) override;
  // Neither counted nor failed: it promises nothing that Sync does not check.
  void StartSync(Handle handle) override { inner_.StartSync(handle); }
  int Delete(std::string_view name) override;
  int GetAttributes(std::string_view name, uint16_t& attributes) override;
  int Rename(std::string_view from, std::string_view to) override;
  int SyncDirectoryOf(std::string_view name) override;
  void ForgetCachedNames() override { inner_.ForgetCachedNames(); }

 private:
  // Counts and logs one operation; true when it is to fail.
  bool Fails(Kind kind, std::string_view name, std::string_view target = {});
  std::string NameOf(Handle handle) const;

  FileSystem& inner_;
  uint64_t failAt_ = 0;
  Mode mode_ = Mode::kOnce;
  uint64_t operations_ = 0;
  uint64_t failures_ = 0;
  std::vector<Operation> log_;
  uint64_t failReadAt_ = 0;
  Mode readMode_ = Mode::kOnce;
  ReadFault readFault_ = ReadFault::kError;
  uint64_t reads_ = 0;
  uint64_t readFailures_ = 0;
  std::map<Handle, std::string> names_;
};

}  // namespace qv
