// The file services over POSIX. DOS-form names, in code page 437, are put in
// host text (UTF-8, code_page.h) and mapped to host paths the way a DOS
// emulator does it: "\" is read as "/", and a path component that does not
// exist with its exact spelling is looked up ignoring ASCII case (the first
// match in sorted order wins), so GAME\PLAYER3.RST finds game/player3.rst.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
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
  std::string Find(std::string_view directory, std::string_view component);
  // Whether `directory` holds an entry spelt exactly `component`: 1 or 0, or
  // -1 when the directory has not been read.
  int Holds(std::string_view directory, std::string_view component) const;
  // Whether `directory` has been read, and so is known to be a directory.
  bool Knows(std::string_view directory) const;
  // Gives `path`, a path as spelt whose folder has been read (and so exists
  // under its spelling), the spelling ResolveHostPath gives it: the name as
  // spelt when its folder holds it, else the first spelling held ignoring
  // case, else as spelt with `missing` set. False, with `path` as it was,
  // when its folder has not been read.
  bool Spell(std::string& path, bool& missing) const;
  // Whether `path` is a directory that exists under that spelling: one that
  // has been read, or the folder of a path that an operation found as spelt
  // (Found), or a folder above either.
  bool KnowsFolder(std::string_view path) const;
  // Notes that an operation found `hostPath` as spelt, and so every folder
  // of it.
  void Found(std::string_view hostPath);
  void Added(std::string_view hostPath);
  void Removed(std::string_view hostPath);
  void Clear() {
    entries_.clear();
    folders_.clear();
  }

 private:
  // The names of one directory, each of its spellings once: a look-up, an
  // addition and a removal each cost the same in a directory of thousands of
  // files as in one of ten, and reading a directory takes no memory block
  // for each name. The names lie one after another in one text, each after
  // a byte of its length, and a table of slots finds them by their hash
  // ignoring case (open addressing; a removed name's slot stays taken, so
  // that the names after it in its run of slots are still found).
  class Listing {
   public:
    void Add(std::string_view name);
    void Remove(std::string_view name);
    bool HoldsExactly(std::string_view name) const;
    // The first spelling of `name` ignoring case, in sorted order; empty
    // when there is none.
    std::string_view First(std::string_view name) const;

   private:
    struct Slot {
      uint32_t hash = 0;
      uint32_t where = kFree;  // kFree, kRemoved, or kFirstName + the name's offset
    };
    static constexpr uint32_t kFree = 0;
    static constexpr uint32_t kRemoved = 1;
    static constexpr uint32_t kFirstName = 2;

    std::string_view NameAt(uint32_t where) const;
    bool HoldsExactly(std::string_view name, uint32_t hash) const;
    // Calls `visit` with each name of the hash `hash`, until it returns true.
    template <typename Visit>
    void ForEachCandidate(uint32_t hash, Visit visit) const;
    void Place(Slot slot);

    std::string text_;
    std::vector<Slot> slots_;
    size_t taken_ = 0;  // slots not free, removed ones included
  };

  const Listing* Read(std::string_view directory) const;
  Listing* Read(std::string_view directory);

  // The directories read, by their path without a closing "/" ("." for the
  // current one): a run reads few.
  std::vector<std::pair<std::string, Listing>> entries_;
  // The folders Found, as host paths without a closing "/": a run has few.
  std::vector<std::string> folders_;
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
  std::string Resolve(std::string_view name);
  void CloseSyncedDirectory();
  // Runs `operation` (a path to the errno of its failure, or 0) on the host
  // path of `name`, which it leaves in `path`, and gives its result.
  template <typename Operation>
  int OnExistingPath(std::string_view name, std::string& path, Operation operation);

  DirectoryNames names_;
  std::string syncedDirectory_;
  int syncedDirectoryFd_ = -1;
};

// The host path that a DOS-form name denotes. Components found ignoring case
// take the spelling on disk; the rest keep the spelling given. Directories
// are read afresh unless `names` remembers them.
std::string ResolveHostPath(std::string_view name, DirectoryNames* names = nullptr);
// The host path of a DOS-form name spelt as given: what ResolveHostPath gives
// when every component exists under its exact spelling.
std::string ExactHostPath(std::string_view name);

// The DOS error code for a host errno after an operation on `hostPath`
// (ENOENT gives 3 rather than 2 when a directory of the path is missing; a
// directory that `names` has read is known to be there).
int DosErrorFromErrno(int error, const std::string& hostPath,
                      const DirectoryNames* names = nullptr);

}  // namespace qv
