#include "unpacker/state_files.h"

#include <string>

#include "platform/dos_error.h"
#include "platform/little_endian.h"
#include "platform/message_text.h"
#include "unpacker/messages.h"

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
// is unpacked: its rewrite would lose what could not be read.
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
    Halt(0, Filled(messages::kCantRead, {run.settings.directory.Shown(path)}) + "\r\n");
  }
}

void WarnUnwritten(RunState& run, const std::string& path) {
  run.host.console.WriteLine(
      Filled(messages::kStateFileUnwritten, {run.settings.directory.Shown(path)}));
}

void WarnUnconfirmed(RunState& run, const std::string& path) {
  run.host.console.WriteLine(Filled(messages::kUnconfirmed, {run.settings.directory.Shown(path)}));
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

bool WritePlayerControlFile(RunState& run, std::string_view fileName) {
  std::string image = ControlFileImage(run.control);
  std::string path = run.PathOf(fileName);
  int result = ReplaceFile(run.host.files, path, image.data(), image.size());
  if (result == kReplaceUnconfirmed) WarnUnconfirmed(run, path);
  return result == kDosOk || result == kReplaceUnconfirmed;
}

InitWords LoadInitFile(RunState& run) {
  InitWords words{};
  ReadStateFile(run, kInitFileName, words.data(), words.size());
  return words;
}

StateFileBatch::StateFileBatch(RunState& run, const InitWords& init) : run_(run) {
  if (run.settings.SharedControlFile()) Stage("CONTROL.DAT", ControlFileImage(run.control));
  Stage(kInitFileName, std::string(init.begin(), init.end()));
}

void StateFileBatch::Stage(std::string_view fileName, const std::string& image) {
  File file{run_.PathOf(fileName), nullptr};
  file.replacement = std::make_unique<FileReplacement>(run_.host.files, file.path);
  if (file.replacement->error() == kDosOk) file.replacement->Write(image.data(), image.size());
  file.replacement->StartSync();
  files_.push_back(std::move(file));
}

bool StateFileBatch::Install() {
  bool all = true;
  for (File& file : files_) {
    file.installed = file.replacement->error() == kDosOk && file.replacement->Install() == kDosOk;
    if (!file.installed) WarnUnwritten(run_, file.path);
    all = all && file.installed;
  }
  return all;
}

void StateFileBatch::ReportFailed() {
  for (const File& file : files_) {
    if (file.replacement->error() != kDosOk) WarnUnwritten(run_, file.path);
  }
}

void StateFileBatch::Confirm(bool directorySynced) {
  if (directorySynced) return;
  for (const File& file : files_) {
    if (file.installed) WarnUnconfirmed(run_, file.path);
  }
}

}  // namespace qv::unpacker
