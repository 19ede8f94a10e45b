// The DOS file services as the programs see them. Names are DOS-form texts
// ("\" or "/" as separator, any case); every operation returns 0 or a DOS error
// code (dos_error.h). One implementation talks to the host; wrappers (for
// instance one that fails chosen operations in tests) can stand in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

enum class OpenAccess { kReadOnly, kWriteOnly, kReadWrite };
enum class SeekOrigin { kStart, kCurrent, kEnd };

// DOS attribute bits.
inline constexpr uint16_t kAttrReadOnly = 0x01;
inline constexpr uint16_t kAttrHidden = 0x02;
inline constexpr uint16_t kAttrSystem = 0x04;
inline constexpr uint16_t kAttrVolumeLabel = 0x08;
inline constexpr uint16_t kAttrDirectory = 0x10;
inline constexpr uint16_t kAttrArchive = 0x20;

class FileSystem {
 public:
  using Handle = int;

  virtual ~FileSystem() = default;

  // Opens an existing file. A directory cannot be opened (5).
  virtual int Open(std::string_view name, OpenAccess access, Handle& handle) = 0;
  // Creates a file with normal attributes, or cuts an existing one to length 0;
  // the handle reads and writes. An existing file keeps its spelling.
  virtual int Create(std::string_view name, Handle& handle) = 0;
  virtual int Close(Handle handle) = 0;
  // Reads up to `count` bytes: fewer at the end of the file, and a host may
  // also deliver fewer before it (ReadFully asks again). On a failed read
  // `done` counts the bytes that arrived before it.
  virtual int Read(Handle handle, void* buffer, size_t count, size_t& done) = 0;
  // Writes `count` bytes; fewer when the disk is full (not an error, as in
  // DOS). A write of 0 bytes cuts the file at the current position.
  virtual int Write(Handle handle, const void* buffer, size_t count, size_t& done) = 0;
  virtual int Seek(Handle handle, int64_t offset, SeekOrigin origin, int64_t& position) = 0;
  // Forces the file's data to the disk.
  virtual int Sync(Handle handle) = 0;
  virtual int Delete(std::string_view name) = 0;
  virtual int GetAttributes(std::string_view name, uint16_t& attributes) = 0;
  // Renames `from` to `to`, replacing an existing `to` in one step.
  virtual int Rename(std::string_view from, std::string_view to) = 0;
  // Forces the directory entry of `name` (its directory) to the disk.
  virtual int SyncDirectoryOf(std::string_view name) = 0;
  // A file system may remember, during a run, the names it read from a
  // directory to look names up ignoring case; this forgets them, so that what
  // changed between runs is seen. RunProgram calls it when a run starts and
  // when it ends.
  virtual void ForgetCachedNames() {}
};

// True when `name` is an existing file or directory.
bool PathExists(FileSystem& files, std::string_view name);

// Reads `count` bytes from the handle's position, fewer only where the file
// ends: a read that delivers fewer is asked again for the rest, and only one
// that delivers nothing ends the file. On failure the DOS error code, with
// `done` the bytes that arrived before it.
int ReadFully(FileSystem& files, FileSystem::Handle handle, void* buffer, size_t count,
              size_t& done);

// The temporary name beside `name` that a replacement is written to.
std::string TemporaryNameFor(std::string_view name);

// Replaces the file `name` by `data` so that a crash or a full disk leaves
// either the old or the new content: the data go to a temporary file beside it,
// which is synced, closed and renamed into place, then the directory is synced.
// On failure the temporary file is removed and the old file stays; the result
// is the DOS error code (kDosWriteFault for a short write).
int ReplaceFile(FileSystem& files, std::string_view name, const void* data, size_t size);

// Moves a finished temporary file into place: sync, close, rename, sync the
// directory. The handle is closed in any case; on failure the temporary file
// is removed.
int CommitReplacement(FileSystem& files, FileSystem::Handle handle, std::string_view temporary,
                      std::string_view name);

}  // namespace qv
