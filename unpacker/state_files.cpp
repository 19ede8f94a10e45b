/*
 * Loads the checksum table and the init words into memory before unpacking, and writes them back
 * by replacing whole files. A missing file reads as zeros, while one that exists but can't be read
 * halts the run. StateFileBatch works in steps: its constructor stages temporary files, Install
 * moves them into place, the caller syncs the directory, and Confirm takes the result of that
 * sync. ReportFailed serves a run that stops before Install.
 */
#include "unpacker/state_files.h"

#include <algorithm>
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

// Reads up to `size` bytes of a file of the game directory into `data` and
// returns how many it read: 0 for a missing file. A file that exists but
// cannot be opened or read ends the run before anything is unpacked: its
// rewrite would lose what could not be read.
size_t ReadStateFile(RunState& run, std::string_view fileName, uint8_t* data, size_t size) {
  FileSystem& files = run.host.files;
  FileSystem::Handle handle;
  std::string path = run.PathOf(fileName);
  int result = files.Open(path, OpenAccess::kReadOnly, handle);
  // Only a failed open of a file that does not exist counts as missing. If it exists, the error
  // stays in `result` and reaches the Halt below.
  if (result != kDosOk && !IsExistingFile(files, path)) return 0;
  size_t done = 0;
  if (result == kDosOk) {
    result = ReadFully(files, handle, data, size, done);
    files.Close(handle);
  }
  if (result != kDosOk) {
    Halt(0, Filled(messages::kCantRead, {run.settings.directory.Shown(path)}) + "\r\n");
  }
  return done;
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
  ByteBuffer image = run.buffers.Take();
  image.Resize(kFullControlFileSize);
  size_t done = ReadStateFile(run, "CONTROL.DAT", image.data(), image.size());
  // An entry the file holds in part takes the bytes it holds, the rest zero.
  size_t entries = (done + kControlEntrySize - 1) / kControlEntrySize;
  // With a 6002-byte file, `entries` is (6002 + 3) / 4 = 1501, so bytes 6002 and 6003 are cleared
  // and entry 1501 keeps its low half. With nothing read, `entries` is 0 and the table stays
  // untouched.
  std::fill(image.data() + done, image.data() + entries * kControlEntrySize, 0);
  for (size_t entry = 1; entry <= entries; ++entry) {
    // The file has no slot for the unused element 0: entry 1 is at offset 0, entry 2499 at 9992.
    run.control[entry] = GetU32(image.data() + (entry - 1) * kControlEntrySize);
  }
  run.buffers.Give(std::move(image));
}

void ControlFileImage(const ControlTable& table, ByteBuffer& image) {
  image.Resize(kFullControlFileSize);
  uint8_t* bytes = image.data();
  bool beyondObjects = false;
  for (int entry = 1; entry <= kControlEntries; ++entry) {
    PutU32(bytes + (entry - 1) * kControlEntrySize, table[entry]);
    if (entry > kLastObjectEntry && table[entry] != 0) beyondObjects = true;
  }
  // Entry 1501 is known to be zero here, so cutting it in half loses nothing.
  if (!beyondObjects) image.Resize(kShortControlFileSize);
}

bool WritePlayerControlFile(RunState& run, std::string_view fileName) {
  ByteBuffer image = run.buffers.Take();
  ControlFileImage(run.control, image);
  std::string path = run.PathOf(fileName);
  int result = ReplaceFile(run.host.files, path, image.data(), image.size());
  run.buffers.Give(std::move(image));
  if (result == kReplaceUnconfirmed) WarnUnconfirmed(run, path);
  // An unconfirmed replacement still counts as written, since the new file is in place; it costs a
  // warning, not the run.
  return result == kDosOk || result == kReplaceUnconfirmed;
}

InitWords LoadInitFile(RunState& run) {
  // Zeroed first, because the number of bytes read is ignored below.
  InitWords words{};
  ReadStateFile(run, kInitFileName, words.data(), words.size());
  return words;
}

StateFileBatch::StateFileBatch(RunState& run, const InitWords& init) : run_(run) {
  if (run.settings.SharedControlFile()) {
    ByteBuffer image = run.buffers.Take();
    // The image is made from the table as it stands now, so the player's checksums must be entered
    // before the batch is built.
    ControlFileImage(run.control, image);
    Stage("CONTROL.DAT", image.data(), image.size());
    run.buffers.Give(std::move(image));
  }
  Stage(kInitFileName, init.data(), init.size());
}

// Reports no error itself: a failure stays in the replacement's error(), where Install and
// ReportFailed look for it.
void StateFileBatch::Stage(std::string_view fileName, const uint8_t* image, size_t size) {
  File file{run_.PathOf(fileName), nullptr};
  file.replacement = std::make_unique<FileReplacement>(run_.host.files, file.path);
  if (file.replacement->error() == kDosOk) file.replacement->Write(image, size);
  file.replacement->StartSync();
  files_.push_back(std::move(file));
}

bool StateFileBatch::Install() {
  bool all = true;
  for (File& file : files_) {
    // A file whose temporary copy failed is not moved, so its old content stays. The loop still
    // goes on, so one file may be new and the other old when this returns false.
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
    // Files that Install could not move have had their warning already and are passed over.
    if (file.installed) WarnUnconfirmed(run_, file.path);
  }
}

}  // namespace qv::unpacker
