#include "unpacker/run_state.h"

#include "platform/dos_error.h"

namespace qv::unpacker {

RunState::~RunState() {
  // A run that stops early leaves the data files as they are written; so a
  // shared file written whole (the RACE.NM of a player whose Winplan section
  // then failed) is moved into place too, never a cut one.
  for (const UnsyncedFile& file : unsynced) {
    if (file.replacement) {
      file.replacement->Install();
    } else {
      host.files.Close(file.handle);
    }
  }
  // A run that stops early still makes its erasures durable; it has its own
  // message already.
  if (!unconfirmedErasures.empty()) SyncDirectory();
}

void RunState::SyncDataFiles(UnpackStatus& status) {
  for (const UnsyncedFile& file : unsynced) {
    bool synced = false;
    if (file.replacement) {
      synced = file.replacement->Install() == kDosOk;
    } else {
      synced = host.files.Sync(file.handle) == kDosOk;
      synced = host.files.Close(file.handle) == kDosOk && synced;
    }
    if (synced) continue;
    if (file.inWinplanSection) {
      status.Note(UnpackFailure::kUnwrittenWinplanSection);
    } else {
      status.NoteUnwritten(file.path);
    }
  }
  unsynced.clear();
}

bool RunState::SyncDirectory() {
  if (host.files.SyncDirectoryOf(PathOf(kInitFileName)) != kDosOk) return false;
  unconfirmedErasures.clear();
  return true;
}

void DeleteFile(RunState& run, std::string_view fileName) {
  run.host.files.Delete(run.PathOf(fileName));
}

std::string RightAligned4(long long value) {
  std::string digits = std::to_string(value);
  // The check keeps 4 - size from wrapping around for wider values.
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), ' ');
  return digits;
}

}  // namespace qv::unpacker
