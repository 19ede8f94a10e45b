/*
 * Reads the record through a local buffer and rewrites it whole, handing failures back as codes.
 */
#include "cleaner/init_table.h"

#include "platform/dos_error.h"

namespace qv::cleaner {

int ReadInitTable(FileSystem& files, std::string_view name, InitFileBytes& table) {
  InitFileBytes bytes{};
  table = {};
  FileSystem::Handle handle = -1;
  int opened = files.Open(name, OpenAccess::kReadOnly, handle);
  // Existence is checked only after a failed open, to tell an absent record from an unreadable
  // one.
  if (opened != kDosOk) return IsExistingFile(files, name) ? opened : kDosOk;
  size_t done = 0;
  int result = ReadFully(files, handle, bytes.data(), bytes.size(), done);
  files.Close(handle);
  if (result != kDosOk) return result;
  // Copied only now, so a read failing partway leaves the caller's table zero, not half filled.
  table = bytes;
  return kDosOk;
}

int WriteInitTable(FileSystem& files, std::string_view name, const InitFileBytes& table) {
  return ReplaceFile(files, name, table.data(), table.size());
}

}  // namespace qv::cleaner
