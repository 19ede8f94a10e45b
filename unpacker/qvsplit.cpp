// The run of QVSPLIT: parameters, the players in ascending order, the state
// files and the closing summary.
#include "unpacker/qvsplit.h"

#include <string>

#include "platform/dos_error.h"
#include "platform/release.h"
#include "unpacker/command_line.h"
#include "unpacker/result_file.h"
#include "unpacker/result_reader.h"
#include "unpacker/run_state.h"
#include "unpacker/state_files.h"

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

void EraseResultFile(RunState& run, const std::string& name) {
  std::string path = run.PathOf(name);
  run.host.console.Write("Erasing " + name);
  // The data files are synced (SyncDataFiles); their directory entries go to
  // the disk too before the result file goes, or it stays.
  if (run.host.files.SyncDirectoryOf(path) != kDosOk || run.host.files.Delete(path) != kDosOk) {
    run.host.console.Write(": Error!");
  }
  run.host.console.WriteLine();
}

void UnpackPlayer(RunState& run, int player, InitWords& init) {
  std::string name = PlayerFileName("PLAYER", player, ".RST");
  FileSystem::Handle handle;
  if (run.host.files.Open(run.PathOf(name), OpenAccess::kReadOnly, handle) != kDosOk) {
    if (run.settings.playersGiven) {
      run.host.console.WriteLine("Can't open " + name + ".");
      run.host.console.WriteLine();
    }
    return;
  }
  run.host.console.WriteLine("Unpacking " + name + ":");
  {
    OpenResultFile closer(run.host.files, handle);
    ResultReader reader(run, handle);
    UnpackResultFile(run, reader, player);
  }
  run.SyncDataFiles();
  if (!run.unwrittenFile.empty()) {
    Halt(0, "FATAL: Can't write " + run.settings.directory.Shown(run.unwrittenFile) + ".\r\n");
  }
  if (run.resultError) {
    Halt(0, "FATAL: Error in RST file.\r\n");
  }
  ++run.unpackedCount;
  SetInitWord(init, player, 1);
  // A result file whose data could not all be written stays, whatever the
  // options, so that nothing of it is lost.
  if (run.settings.eraseResultFiles && !run.dataLeftOut) EraseResultFile(run, name);
  run.host.console.WriteLine();
}

void Close(RunState& run, const InitWords& init) {
  if (run.unpackedCount == 0) {
    run.host.console.WriteLine("No RST files found - nothing unpacked.");
    if (run.settings.directory.open.empty())
      run.host.console.WriteLine("Type \"QVSPLIT /?\" for a help screen.");
    return;
  }
  if (run.settings.winplanFiles) {
    run.host.files.Delete(run.PathOf("CONTROL.DAT"));
  } else {
    WriteControlFile(run);
  }
  WriteInitFile(run, init);
  run.host.console.WriteLine(std::to_string(run.unpackedCount) + " RST file" +
                             (run.unpackedCount == 1 ? "" : "s") + " unpacked.");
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
  run.control.fill(0);
  if (!run.settings.winplanFiles) LoadControlFile(run);
  InitWords init = LoadInitFile(run);
  for (int player = kFirstPlayer; player <= kLastPlayer; ++player) {
    if (run.settings.playersGiven && !run.settings.players[player]) continue;
    UnpackPlayer(run, player, init);
  }
  Close(run, init);
  return 0;
}

}  // namespace qv
