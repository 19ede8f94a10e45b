#include "cleaner/init_table.h"

#include "platform/dos_error.h"
#include "platform/little_endian.h"

namespace qv::cleaner {

int ReadInitTable(FileSystem& files, std::string_view name, InitTable& table) {
  std::array<uint8_t, kInitFileSize> bytes{};
  table = {};
  FileSystem::Handle handle = -1;
  int opened = files.Open(name, OpenAccess::kReadOnly, handle);
  if (opened != kDosOk) return IsExistingFile(files, name) ? opened : kDosOk;
  size_t done = 0;
  int result = ReadFully(files, handle, bytes.data(), bytes.size(), done);
  files.Close(handle);
  if (result != kDosOk) return result;
  for (size_t i = 0; i < kInitPlayers; ++i) table[i] = GetU16(&bytes[2 * i]);
  return kDosOk;
}

int WriteInitTable(FileSystem& files, std::string_view name, const InitTable& table) {
  std::array<uint8_t, kInitFileSize> bytes{};
  for (size_t i = 0; i < kInitPlayers; ++i) PutU16(&bytes[2 * i], table[i]);
  return ReplaceFile(files, name, bytes.data(), bytes.size());
}

}  // namespace qv::cleaner
