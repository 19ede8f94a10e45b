#include "cleaner/init_table.h"

#include "platform/dos_error.h"
#include "platform/little_endian.h"

namespace qv::cleaner {

InitTable ReadInitTable(FileSystem& files, std::string_view name) {
  std::array<uint8_t, kInitFileSize> bytes{};
  FileSystem::Handle handle = -1;
  if (files.Open(name, OpenAccess::kReadWrite, handle) == kDosOk) {
    size_t done = 0;
    // A file that cannot be read counts as missing: every player absent.
    if (files.Read(handle, bytes.data(), bytes.size(), done) != kDosOk) bytes.fill(0);
    files.Close(handle);
  }
  InitTable table{};
  for (size_t i = 0; i < kInitPlayers; ++i) table[i] = GetU16(&bytes[2 * i]);
  return table;
}

int WriteInitTable(FileSystem& files, std::string_view name, const InitTable& table) {
  std::array<uint8_t, kInitFileSize> bytes{};
  for (size_t i = 0; i < kInitPlayers; ++i) PutU16(&bytes[2 * i], table[i]);
  return ReplaceFile(files, name, bytes.data(), bytes.size());
}

}  // namespace qv::cleaner
