/*
 * Looks up names, reads on past short reads and replaces files by way of a temporary file beside
 * the target. ReplaceFile runs the whole path: the FileReplacement constructor checks the target
 * and creates the temporary file, Write fills it, and Commit calls Install and then syncs the
 * directory. open_ marks that the handle and the temporary file still need cleaning up, and error_
 * keeps the failure for later calls.
 */
#include "platform/file_system.h"

#include "platform/dos_error.h"

namespace qv {
bool PathExists(FileSystem& files, std::string_view name) {
  uint16_t attributes = 0;
  return files.GetAttributes(name, attributes) == kDosOk;
}

bool IsExistingFile(FileSystem& files, std::string_view name) {
  uint16_t attributes = 0;
  if (files.GetAttributes(name, attributes) != kDosOk) return false;
  return (attributes & (kAttrDirectory | kAttrVolumeLabel)) == 0;
}

bool IsExistingDirectory(FileSystem& files, std::string_view name) {
  uint16_t attributes = 0;
  return files.GetAttributes(name, attributes) == kDosOk && (attributes & kAttrDirectory) != 0;
}

int ReadFully(FileSystem& files, FileSystem::Handle handle, void* buffer, size_t count,
              size_t& done) {
  done = 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (done < count) {
    size_t got = 0;
    int result = files.Read(handle, bytes + done, count - done, got);
    // Counted before the result is checked, so that `done` includes what arrived ahead of a
    // failure.
    done += got;
    if (result != kDosOk) return result;
    // Without this stop the loop would never end on a file shorter than `count`.
    if (got == 0) break;
  }
  return kDosOk;
}

std::string TemporaryNameFor(std::string_view name, int attempt) {
  std::string temporary(name);
  if (attempt > 0) temporary += "." + std::to_string(attempt);
  return temporary + ".QVNEW";
}

FileReplacement::FileReplacement(FileSystem& files, std::string_view name)
    : files_(files), name_(name) {
  uint16_t attributes = 0;
  // A failed lookup is let through, since the target need not exist yet.
  if (files_.GetAttributes(name_, attributes) == kDosOk &&
      (attributes & (kAttrReadOnly | kAttrDirectory)) != 0) {
    error_ = kDosAccessDenied;
    return;
  }
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    temporary_ = TemporaryNameFor(name_, attempt);
    error_ = files_.CreateTemporary(temporary_, handle_);
    // Only a taken name is worth another try; success and every other error end the loop.
    if (error_ != kDosFileExists) break;
  }
  open_ = error_ == kDosOk;
}

FileReplacement::~FileReplacement() { Abandon(); }

void FileReplacement::Abandon() {
  if (!open_) return;
  // A second call, such as the destructor's, then does nothing.
  open_ = false;
  files_.Close(handle_);
  files_.Delete(temporary_);
}

int FileReplacement::Write(const void* data, size_t size) {
  if (!open_) return Closed();
  if (size == 0) return kDosOk;  // a write of 0 bytes would cut the file
  size_t done = 0;
  int result = files_.Write(handle_, data, size, done);
  if (result == kDosOk && done != size) result = kDosWriteFault;
  if (result != kDosOk) {
    // Kept for Closed(), which returns it to a later Write or Commit.
    error_ = result;
    Abandon();
  }
  return result;
}

void FileReplacement::StartSync() {
  if (open_) files_.StartSync(handle_);
}

int FileReplacement::Install() {
  if (!open_) return Closed();
  // From here on the destructor must not close the handle again.
  open_ = false;
  int result = files_.Sync(handle_);
  // Closed even after a failed sync, or the handle would leak; the first error is the one
  // returned.
  int closed = files_.Close(handle_);
  if (result == kDosOk) result = closed;
  if (result == kDosOk) result = files_.Rename(temporary_, name_);
  if (result != kDosOk) {
    files_.Delete(temporary_);
    error_ = result;
  }
  return result;
}

int FileReplacement::Commit() {
  int result = Install();
  if (result != kDosOk) return result;
  return files_.SyncDirectoryOf(name_) == kDosOk ? kDosOk : kReplaceUnconfirmed;
}

int ReplaceFile(FileSystem& files, std::string_view name, const void* data, size_t size) {
  FileReplacement replacement(files, name);
  if (replacement.error() != kDosOk) return replacement.error();
  int result = replacement.Write(data, size);
  return result != kDosOk ? result : replacement.Commit();
}

}  // namespace qv
