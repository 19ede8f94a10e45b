#include "unpacker/run_state.h"

#include "platform/dos_error.h"

namespace qv::unpacker {

RunState::~RunState() {
  for (const UnsyncedFile& file : unsynced) host.files.Close(file.handle);
}

void RunState::SyncDataFiles(UnpackStatus& status) {
  for (const UnsyncedFile& file : unsynced) {
    bool synced = host.files.Sync(file.handle) == kDosOk;
    synced = host.files.Close(file.handle) == kDosOk && synced;
    if (synced) continue;
    if (file.inWinplanSection) {
      status.Note(UnpackFailure::kUnwrittenWinplanSection);
    } else {
      status.NoteUnwritten(file.path);
    }
  }
  unsynced.clear();
}

void DeleteFile(RunState& run, std::string_view fileName) {
  run.host.files.Delete(run.PathOf(fileName));
}

std::string RightAligned4(long long value) {
  std::string digits = std::to_string(value);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), ' ');
  return digits;
}

}  // namespace qv::unpacker
