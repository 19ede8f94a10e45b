// The file services over POSIX. DOS-form names, in code page 437, are put in
// host text (UTF-8, code_page.h) and mapped to host paths the way a DOS
// emulator does it: "\" is read as "/", and a path component that does not
// exist with its exact spelling is looked up ignoring ASCII case (the first
// match in sorted order wins), so GAME\PLAYER3.RST finds game/player3.rst.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"

namespace qv {

// The entries of the directories read during a run, so that a name missing
// under its exact spelling costs one directory read per directory rather than
// one per look-up. It is kept in step with what the file system itself
// creates, deletes and renames; changes made from outside during a run are
// not seen, as no program of the suite shares its game directory while it
// runs.
class DirectoryNames {
 public:
  // The entry of `directory` ("" for the current one) that matches
  // `component` ignoring case, first in sorted order; empty when none does.
  std::string Find(const std::string& directory, std::string_view component);
  // Whether `directory` holds an entry spelt exactly `component`: 1 or 0, or
  // -1 when the directory has not been read.
  int Holds(const std::string& directory, std::string_view component) const;
  // Whether `directory` has been read, and so is known to be a directory.
  bool Knows(const std::string& directory) const;
  void Added(const std::string& hostPath);
  void Removed(const std::string& hostPath);
  void Clear() { entries_.clear(); }

 private:
  // The spellings of a directory's entries by their lower case: a look-up,
  // an addition and a removal each cost the same in a directory of thousands
  // of files as in one of ten. The rare names spelt several ways are held in
  // sorted order, each ended by a "/", which no name holds.
  using Spellings = std::unordered_map<std::string, std::string>;

  std::unordered_map<std::string, Spellings> entries_;
};

class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem() = default;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;
  int Open(std::string_view name, OpenAccess access, Handle& handle) override;
  int Create(std::string_view name, Handle& handle) override;
  int CreateTemporary(std::string_view name, Handle& handle) override;
  int Close(Handle handle) override;
  int Read(Handle handle, void* buffer, size_t count, size_t& done) override;
  int Write(Handle handle, const void* buffer, size_t count, size_t& done) override;
  int Seek(Handle handle, int64_t offset, SeekOrigin origin, int64_t& position) override;
  int Sync(Handle handle) override;
  void StartSync(Handle handle) override;
  int Delete(std::string_view name) override;
  int GetAttributes(std::string_view name, uint16_t& attributes) override;
  int Rename(std::string_view from, std::string_view to) override;
  // The directory synced is held open until the run ends, for the next sync
  // of it: QVSPLIT syncs its game directory once for each result file and
  // once more after the last erasure.
  int SyncDirectoryOf(std::string_view name) override;
  // Forgets the names read and closes the directory held for syncs.
  void ForgetCachedNames() override;
  ~PosixFileSystem() override;

 private:
  std::string Resolve(std::string_view name, bool* missing = nullptr);
  void CloseSyncedDirectory();

  DirectoryNames names_;
  std::string syncedDirectory_;
  int syncedDirectoryFd_ = -1;
};

// The host path that a DOS-form name denotes. Components found ignoring case
// take the spelling on disk; the rest keep the spelling given. Directories
// are read afresh unless `names` remembers them. `missing`, when given, is set
// when a directory that `names` has read holds the last component under no
// spelling at all: the name is known not to exist, and opening, deleting or
// asking for it needs no system call.
std::string ResolveHostPath(std::string_view name, DirectoryNames* names = nullptr,
                            bool* missing = nullptr);

// The DOS error code for a host errno after an operation on `hostPath`
// (ENOENT gives 3 rather than 2 when a directory of the path is missing; a
// directory that `names` has read is known to be there).
int DosErrorFromErrno(int error, const std::string& hostPath,
                      const DirectoryNames* names = nullptr);

}  // namespace qv
