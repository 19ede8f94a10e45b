// The run of QVSPLIT: parameters, the players in ascending order, the state
// files and the closing summary.
#include "unpacker/qvsplit.h"

#include <string>

#include "platform/dos_error.h"
#include "platform/message_text.h"
#include "platform/release.h"
#include "unpacker/command_line.h"
#include "unpacker/messages.h"
#include "unpacker/run_state.h"
#include "unpacker/state_files.h"
#include "unpacker/unpack_messages.h"
#include "unpacker/unpack_result_file.h"

namespace qv::unpacker {
namespace {

constexpr char kBanner[] = "VGAP Result file unpacker v1.6 (QV utilities)\r\n\r\n";

// Closes the result file however its unpacking ends.
class OpenResultFile {
 public:
  OpenResultFile(FileSystem& files, FileSystem::Handle handle) : files_(files), handle_(handle) {}
  ~OpenResultFile() { files_.Close(handle_); }
  OpenResultFile(const OpenResultFile&) = delete;
  OpenResultFile& operator=(const OpenResultFile&) = delete;

 private:
  FileSystem& files_;
  FileSystem::Handle handle_;
};

// The player's data files and state files go to the disk as one batch: the
// data files' write-back has started as each was closed, the state files'
// as they are written; then all are synced, the state files moved into
// place, and their directory synced once. Only then may the result file go.
// False when a state file could not be written; `directorySynced` tells
// whether the disk confirmed the directory.
bool StoreBatch(RunState& run, UnpackStatus& status, const InitWords& init, bool& directorySynced) {
  StateFileBatch state(run, init);
  run.SyncDataFiles(status);
  if (status.Faulty()) {
    state.ReportFailed();
    HaltForFailure(run, status);
  }
  bool stateWritten = state.Install();
  // With option W the shared control file no longer matches the players'
  // ones. It goes in the first player's batch, before any result file is
  // erased: deleted at the end, a crash after the last erasure would keep
  // it, and no later run, with no result file left, would delete it.
  if (!run.settings.SharedControlFile() && run.unpackedCount == 1) {
    run.host.files.Delete(run.PathOf("CONTROL.DAT"));
  }
  directorySynced = run.SyncDirectory();
  state.Confirm(directorySynced);
  return stateWritten;
}

void EraseResultFile(RunState& run, const std::string& name, bool directorySynced) {
  run.host.console.Write(Filled(messages::kErasing, {name}));
  std::string path = run.PathOf(name);
  if (!directorySynced || run.host.files.Delete(path) != kDosOk) {
    run.host.console.Write(messages::kEraseFailed);
  } else {
    run.unconfirmedErasures.push_back(path);
  }
  run.host.console.WriteLine();
}

// The last erasures of the run are made durable by one more sync of the
// directory; without it a result file could come back after a power loss and
// be unpacked over the player's work.
void ConfirmErasures(RunState& run) {
  if (run.unconfirmedErasures.empty()) return;
  if (run.SyncDirectory()) return;
  for (const std::string& path : run.unconfirmedErasures) {
    run.host.console.WriteLine(
        Filled(messages::kErasureUnconfirmed, {run.settings.directory.Shown(path)}));
  }
  run.unconfirmedErasures.clear();
}

void UnpackPlayer(RunState& run, int player, InitWords& init) {
  std::string name = PlayerFileName("PLAYER", player, ".RST");
  FileSystem::Handle handle;
  if (run.host.files.Open(run.PathOf(name), OpenAccess::kReadOnly, handle) != kDosOk) {
    if (run.settings.playersGiven) {
      run.host.console.WriteLine(Filled(messages::kCantOpen, {std::to_string(player)}));
      run.host.console.WriteLine();
    }
    return;
  }
  run.host.console.WriteLine(Filled(messages::kUnpacking, {name}));
  UnpackStatus status;
  {
    OpenResultFile closer(run.host.files, handle);
    status = UnpackResultFile(run, handle, player,
                              [&run](const UnpackReport& report) { ShowNotice(run, report); });
  }
  // A fatal failure ends the run at once; any other once the data files
  // written are on the disk.
  if (status.Fatal()) HaltForFailure(run, status);
  if (status.Faulty()) {
    run.SyncDataFiles(status);
    HaltForFailure(run, status);
  }
  ++run.unpackedCount;
  SetInitWord(init, player, 1);
  bool directorySynced = false;
  bool stateWritten = StoreBatch(run, status, init, directorySynced);
  // A result file whose data or entries could not all be written stays,
  // whatever the options, so that nothing of it is lost.
  if (run.settings.eraseResultFiles && stateWritten && !status.dataLeftOut) {
    EraseResultFile(run, name, directorySynced);
  }
  run.host.console.WriteLine();
}

void Close(RunState& run) {
  if (run.unpackedCount == 0) {
    run.host.console.WriteLine(messages::kNothingUnpacked);
    if (run.settings.directory.open.empty()) run.host.console.WriteLine(messages::kHelpHint);
    return;
  }
  ConfirmErasures(run);
  run.host.console.WriteLine(Filled(messages::kUnpackedCount, {std::to_string(run.unpackedCount),
                                                               run.unpackedCount == 1 ? "" : "s"}));
}

std::string HelpScreen() { return kBanner + UsageScreen(); }

}  // namespace
}  // namespace qv::unpacker

namespace qv {

int RunQvsplit(Host& host) {
  using namespace unpacker;
  AnswerReleaseParameters(host, "qvsplit", HelpScreen);
  host.console.Write(kBanner);
  RunState run(host);
  ReadCommandLine(run);
  if (run.settings.SharedControlFile()) LoadControlFile(run);
  InitWords init = LoadInitFile(run);
  for (int player = kFirstPlayer; player <= kLastPlayer; ++player) {
    if (run.settings.playersGiven && !run.settings.players[player]) continue;
    UnpackPlayer(run, player, init);
  }
  Close(run);
  return 0;
}

}  // namespace qv
