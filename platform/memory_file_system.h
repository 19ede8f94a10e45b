// A file system held in memory, for fuzzing and for tests that want a game
// directory without touching the disk. Names are matched ignoring ASCII case,
// with "\" and "/" as separators, as on a DOS disk; error codes are the ones
// the host layer gives. A handle limit and a disk size can be set to provoke
// "no file handle left" and a full disk.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace qv {

class MemoryFileSystem : public FileSystem {
 public:
  MemoryFileSystem();

  // Setting up and looking at the disk.
  void AddFile(std::string_view name, std::string_view content);
  void AddDirectory(std::string_view name);
  // Makes an existing file read-only: it can be read, but not opened for
  // writing, cut or deleted (5). As on POSIX, a rename may replace it.
  void SetReadOnly(std::string_view name);
  std::optional<std::string> Contents(std::string_view name) const;
  // Every file, by its spelling, with its content.
  std::map<std::string, std::string> Files() const;
  void SetHandleLimit(size_t handles) { handleLimit_ = handles; }
  void SetDiskSize(size_t bytes) { diskSize_ = bytes; }
  size_t OpenHandles() const { return open_.size(); }

  // A log of the operations that change the disk or bear on what it keeps,
  // kept once asked for: enough to rebuild the disk as a crash after any of
  // them would leave it. Names are as given; a write holds its bytes.
  struct LoggedOperation {
    enum class Kind {
      kOpen,
      kCreate,
      kWrite,
      kCut,
      kSync,
      kClose,
      kDelete,
      kRename,
      kSyncDirectory
    };
    Kind kind;
    Handle handle = -1;  // kOpen, kCreate, kWrite, kCut, kSync, kClose
    std::string name;    // kOpen, kCreate, kDelete, kSyncDirectory; the old name of a rename
    std::string target;  // the new name of a rename
    int64_t offset = 0;  // where a write began or a cut was made
    std::string bytes;   // what a write wrote
  };
  void KeepLog() { keepLog_ = true; }
  const std::vector<LoggedOperation>& OperationLog() const { return log_; }

  int Open(std::string_view name, OpenAccess access, Handle& handle) override;
  int Create(std::string_view name, Handle& handle) override;
  int CreateTemporary(std::string_view name, Handle& handle) override;
  int Close(Handle handle) override;
  int Read(Handle handle, void* buffer, size_t count, size_t& done) override;
  int Write(Handle handle, const void* buffer, size_t count, size_t& done) override;
  int Seek(Handle handle, int64_t offset, SeekOrigin origin, int64_t& position) override;
  int Sync(Handle handle) override;
  int Delete(std::string_view name) override;
  int GetAttributes(std::string_view name, uint16_t& attributes) override;
  int Rename(std::string_view from, std::string_view to) override;
  int SyncDirectoryOf(std::string_view name) override;

 private:
  struct Node {
    std::string spelling;
    bool directory = false;
    std::shared_ptr<std::string> data;
    bool readOnly = false;
  };
  struct OpenFile {
    std::shared_ptr<std::string> data;
    int64_t position = 0;
    bool writable = false;
  };

  // The upper-cased, "/"-separated form of a name: the key of its node.
  static std::string Key(std::string_view name);
  static std::string ParentKey(const std::string& key);
  int MissingError(const std::string& key) const;
  int NewHandle(std::shared_ptr<std::string> data, bool writable, Handle& handle);
  size_t DiskUsed() const;

  std::map<std::string, Node> nodes_;
  std::map<Handle, OpenFile> open_;
  Handle nextHandle_ = 5;
  size_t handleLimit_ = 200;
  size_t diskSize_ = SIZE_MAX;
  bool keepLog_ = false;
  std::vector<LoggedOperation> log_;

  void Note(LoggedOperation::Kind kind, Handle handle, std::string_view name = {},
            std::string_view target = {}, int64_t offset = 0, std::string_view bytes = {}) {
    if (keepLog_) {
      log_.push_back(
          {kind, handle, std::string(name), std::string(target), offset, std::string(bytes)});
    }
  }
};

}  // namespace qv
