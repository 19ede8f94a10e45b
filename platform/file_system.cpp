#include "platform/file_system.h"

#include "platform/dos_error.h"

namespace qv {

bool PathExists(FileSystem& files, std::string_view name) {
  uint16_t attributes = 0;
  return files.GetAttributes(name, attributes) == kDosOk;
}

int ReadFully(FileSystem& files, FileSystem::Handle handle, void* buffer, size_t count,
              size_t& done) {
  done = 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (done < count) {
    size_t got = 0;
    int result = files.Read(handle, bytes + done, count - done, got);
    done += got;
    if (result != kDosOk) return result;
    if (got == 0) break;
  }
  return kDosOk;
}

std::string TemporaryNameFor(std::string_view name) { return std::string(name) + ".QVNEW"; }

int CommitReplacement(FileSystem& files, FileSystem::Handle handle, std::string_view temporary,
                      std::string_view name) {
  int result = files.Sync(handle);
  int closed = files.Close(handle);
  if (result == kDosOk) result = closed;
  if (result == kDosOk) result = files.Rename(temporary, name);
  if (result != kDosOk) {
    files.Delete(temporary);
    return result;
  }
  // The rename has happened; a directory that cannot be synced is reported,
  // but the new content is in place.
  return files.SyncDirectoryOf(name);
}

int ReplaceFile(FileSystem& files, std::string_view name, const void* data, size_t size) {
  std::string temporary = TemporaryNameFor(name);
  FileSystem::Handle handle = -1;
  int result = files.Create(temporary, handle);
  if (result != kDosOk) return result;
  size_t done = 0;
  if (size > 0) result = files.Write(handle, data, size, done);
  if (result == kDosOk && done != size) result = kDosWriteFault;
  if (result != kDosOk) {
    files.Close(handle);
    files.Delete(temporary);
    return result;
  }
  return CommitReplacement(files, handle, temporary, name);
}

}  // namespace qv
