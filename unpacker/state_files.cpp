#include "unpacker/state_files.h"

#include <string>

#include "platform/dos_error.h"
#include "platform/little_endian.h"

namespace qv::unpacker {
namespace {

constexpr size_t kControlEntrySize = 4;
constexpr size_t kFullControlFileSize = kControlEntries * kControlEntrySize;  // 9996
constexpr int kLastObjectEntry = 1500;
// Entries 1 to 1500 and half of entry 1501: the length the game's files have.
constexpr size_t kShortControlFileSize = kLastObjectEntry * kControlEntrySize + 2;  // 6002
static_assert(kFullControlFileSize == 9996 && kShortControlFileSize == 6002);

// Reads up to `size` bytes of a file of the game directory into `data`. A
// file that exists but cannot be opened or read ends the run before anything
// is unpacked: its rewrite at the end would lose what could not be read.
void ReadStateFile(RunState& run, std::string_view fileName, uint8_t* data, size_t size) {
  FileSystem& files = run.host.files;
  FileSystem::Handle handle;
  std::string path = run.PathOf(fileName);
  int result = files.Open(path, OpenAccess::kReadOnly, handle);
  if (result != kDosOk && !IsExistingFile(files, path)) return;
  size_t done = 0;
  if (result == kDosOk) {
    result = ReadFully(files, handle, data, size, done);
    files.Close(handle);
  }
  if (result != kDosOk) {
    Halt(0, "FATAL: Can't read " + run.settings.directory.Shown(path) + ".\r\n");
  }
}

// Replaces a file of the game directory. A state file that cannot be written
// is warned about and the run goes on; a data file that cannot be written is
// noted in the run, which then ends with its fatal message and keeps the
// result file.
void ReplaceGameFile(RunState& run, std::string_view fileName, const void* data, size_t size,
                     bool dataFile) {
  std::string path = run.PathOf(fileName);
  int result = ReplaceFile(run.host.files, path, data, size);
  if (result == kReplaceUnconfirmed) {
    run.host.console.WriteLine("WARNING: " + run.settings.directory.Shown(path) +
                               " written, but the disk did not confirm it.");
  } else if (result != kDosOk && dataFile) {
    run.NoteUnwritten(path);
  } else if (result != kDosOk) {
    run.host.console.WriteLine("WARNING: Can't write " + run.settings.directory.Shown(path) + ".");
  }
}

}  // namespace

void LoadControlFile(RunState& run) {
  std::string image(kFullControlFileSize, '\0');
  ReadStateFile(run, "CONTROL.DAT", reinterpret_cast<uint8_t*>(image.data()), image.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(image.data());
  for (int entry = 1; entry <= kControlEntries; ++entry) {
    run.control[entry] = GetU32(bytes + (entry - 1) * kControlEntrySize);
  }
}

std::string ControlFileImage(const ControlTable& table) {
  std::string image(kFullControlFileSize, '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(image.data());
  bool beyondObjects = false;
  for (int entry = 1; entry <= kControlEntries; ++entry) {
    PutU32(bytes + (entry - 1) * kControlEntrySize, table[entry]);
    if (entry > kLastObjectEntry && table[entry] != 0) beyondObjects = true;
  }
  if (!beyondObjects) image.resize(kShortControlFileSize);
  return image;
}

void WriteControlFile(RunState& run) {
  std::string image = ControlFileImage(run.control);
  ReplaceGameFile(run, "CONTROL.DAT", image.data(), image.size(), false);
}

void WritePlayerControlFile(RunState& run, std::string_view fileName) {
  std::string image = ControlFileImage(run.control);
  ReplaceGameFile(run, fileName, image.data(), image.size(), true);
}

InitWords LoadInitFile(RunState& run) {
  InitWords words{};
  ReadStateFile(run, kInitFileName, words.data(), words.size());
  return words;
}

void WriteInitFile(RunState& run, const InitWords& words) {
  ReplaceGameFile(run, kInitFileName, words.data(), words.size(), false);
}

}  // namespace qv::unpacker
