// The DOS file services as the programs see them. Names are DOS-form texts
// ("\" or "/" as separator, any case); every operation returns 0 or a DOS error
// code (dos_error.h). One implementation talks to the host; wrappers (for
// instance one that fails chosen operations in tests) can stand in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_error.h"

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
  // Creates a new file exclusively, for a replacement (FileReplacement): 80
  // when anything of that name exists, a link included. Until the file is
  // renamed or deleted, an interrupt of the program removes it
  // (interrupts.h).
  virtual int CreateTemporary(std::string_view name, Handle& handle) = 0;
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
  // Starts writing the file's data to the disk and returns at once, so that
  // the Sync of many files, one after another, waits for them together. It
  // promises nothing: only Sync tells that the data are on the disk.
  virtual void StartSync(Handle) {}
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
// True when `name` is an existing file (not a directory or a volume label).
bool IsExistingFile(FileSystem& files, std::string_view name);
// True when `name` is an existing directory.
bool IsExistingDirectory(FileSystem& files, std::string_view name);

// Reads `count` bytes from the handle's position, fewer only where the file
// ends: a read that delivers fewer is asked again for the rest, and only one
// that delivers nothing ends the file. On failure the DOS error code, with
// `done` the bytes that arrived before it.
int ReadFully(FileSystem& files, FileSystem::Handle handle, void* buffer, size_t count,
              size_t& done);

// Replacing a file. Every file that a program replaces (QVSPLIT's CONTROL.DAT,
// INIT.TMP, CONTRLn.DAT and RACE.NM, QVFUSE's chart.qv and spread targets,
// QVTOPICS's glossary, QVENROL's qv-res.cfg, QVCLEAN's INIT.TMP) goes through
// FileReplacement, under one policy, so that a crash, a full disk or an
// interrupt leaves either the old or the new content:
// - A target that is read-only or a directory is refused with 5 (access
//   denied), as a DOS create refuses it, before anything is written.
// - The data go to a temporary file beside the target, created exclusively
//   under a name no other file has (TemporaryNameFor); a name that is taken
//   is passed over, and only a file the run created itself is ever deleted.
// - Commit syncs the temporary file, closes it, renames it over the target
//   and syncs the directory.
// - Any failure before the rename (creating, writing, syncing, closing,
//   renaming): the old file stays, the temporary file is removed, and the
//   result is the DOS error code. The program gives its failure message.
// - The rename done but the directory not synced: the new content is in
//   place (kReplaceUnconfirmed). The program goes on as after a success and
//   adds one warning line saying that the file is written but the disk did
//   not confirm it.
// - An interrupt (SIGINT, SIGTERM, Ctrl-C) removes the temporary file before
//   the program ends as the interrupt demands (interrupts.h).

// Not a DOS code: the new content is in place, but the disk did not confirm
// its directory entry.
inline constexpr int kReplaceUnconfirmed = -1;

// The names a temporary file beside `name` may take, one per attempt: the
// first is `name` + ".QVNEW", later ones carry the attempt's number
// (".1.QVNEW" and so on). When all are taken, the replacement fails with 80.
inline constexpr int kTemporaryNameAttempts = 100;
std::string TemporaryNameFor(std::string_view name, int attempt = 0);

// One replacement of the file `name`, written through handle().
class FileReplacement {
 public:
  // Refuses a read-only target or a directory and creates the temporary
  // file; error() tells whether that worked.
  FileReplacement(FileSystem& files, std::string_view name);
  // Abandons the replacement unless it was committed.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // 0 while the temporary file is open; otherwise the DOS code of the failure.
  int error() const { return error_; }
  FileSystem::Handle handle() const { return handle_; }

  // Writes `size` bytes where the last write ended; a short write (a full
  // disk) is the write fault 29. A failure abandons the replacement.
  int Write(const void* data, size_t size);
  // Moves the finished file into place. 0, kReplaceUnconfirmed, or the DOS
  // code of a failure before the rename (the replacement is abandoned then).
  int Commit();
  // For several files moved into place together, with one sync of their
  // directory: StartSync starts the temporary file's write-back, so that the
  // syncs of many files wait for the disk together; Install is Commit
  // without the directory sync, which is then the caller's (0 or the DOS
  // code of a failure before the rename).
  void StartSync();
  int Install();
  // Closes and removes the temporary file; the old file stays as it was.
  void Abandon();

 private:
  // The result of a write or commit when the temporary file is not open.
  int Closed() const { return error_ != kDosOk ? error_ : kDosInvalidHandle; }

  FileSystem& files_;
  std::string name_;
  std::string temporary_;
  FileSystem::Handle handle_ = -1;
  int error_ = 0;
  bool open_ = false;
};

// Replaces the file `name` by `data` in one step: a FileReplacement written
// and committed. 0, kReplaceUnconfirmed, or the DOS code of the failure.
int ReplaceFile(FileSystem& files, std::string_view name, const void* data, size_t size);

}  // namespace qv
