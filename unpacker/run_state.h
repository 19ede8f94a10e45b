// The state of one QVSPLIT run: the settings taken from the command line, the
// control table of object checksums, and the data files waiting for their
// sync. Every part of the unpacker works on one RunState.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/game_files.h"
#include "platform/byte_buffer.h"
#include "platform/file_system.h"
#include "platform/game_directory.h"
#include "platform/process.h"
#include "unpacker/unpack_status.h"

namespace qv::unpacker {

struct Settings {
  bool eraseResultFiles = true;                 // option D clears it
  bool extendedStatus = false;                  // option X
  bool winplanClientFiles = false;              // option W: the files as Winplan keeps them
  bool targetExtFiles = false;                  // option T
  bool ignoreChecksums = false;                 // option F
  bool skipWinplanSection = false;              // option A
  std::array<bool, kLastPlayer + 1> players{};  // indexed by player number
  bool playersGiven = false;
  GameDirectory directory;  // each prefix empty, or ending in ":", "\" or "/"

  // What option W changes, decided here alone. Without it the shared control
  // file CONTROL.DAT is read at the start and stored with each player. With
  // it, CONTROL.DAT is neither read nor written, and is deleted with the
  // first player a run unpacks; instead each player gets CONTRLn.DAT,
  // holding that player's objects only; and the empty message file is
  // MESS35n.DAT instead of MESSn.DAT.
  bool SharedControlFile() const { return !winplanClientFiles; }
  bool PlayerControlFiles() const { return winplanClientFiles; }
  // The base names of the empty message file and of its twin, which goes.
  std::string_view EmptyMessageFileBase() const { return winplanClientFiles ? "MESS35" : "MESS"; }
  std::string_view OtherMessageFileBase() const { return winplanClientFiles ? "MESS" : "MESS35"; }
};

// Entries 1 to 2499 of the control table; element 0 is unused so that entry
// numbers index the array directly.
inline constexpr int kControlEntries = 2499;
using ControlTable = std::array<uint32_t, kControlEntries + 1>;

struct RunState {
  explicit RunState(Host& h) : host(h) {}
  // Closes the data files still unsynced, when a run stops early, and syncs
  // the directory after an erasure not yet synced.
  ~RunState();
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  Host& host;
  Settings settings;
  ControlTable control{};
  uint16_t unpackedCount = 0;
  // Blocks for the result file and the data files, used again and again.
  BufferPool buffers;
  // The data files of the current result file that are written and whose
  // write-back has started, still open: SyncDataFiles waits for them all at
  // once, rather than for each in turn as it closes.
  struct UnsyncedFile {
    FileSystem::Handle handle;
    std::string path;
    bool inWinplanSection;  // KOREn.DAT or RACE.NM, whose failure has a message of its own
    // A file that players share (RACE.NM) is written to a temporary file,
    // which replaces it once synced: it holds an earlier player's content,
    // whose result file may be gone, until this player's is whole.
    std::unique_ptr<FileReplacement> replacement;
  };
  std::vector<UnsyncedFile> unsynced;
  // The result files erased since the game directory was last synced: their
  // deletion is not yet sure to survive a power loss, and waits for a sync
  // of the directory.
  std::vector<std::string> unconfirmedErasures;

  // Syncs and closes the unsynced data files, and moves the shared ones into
  // place, noting in `status` the first that fails as unwritten (a file of
  // the Winplan section: the section). Their result file may go only after
  // this and a sync of their directory.
  void SyncDataFiles(UnpackStatus& status);
  // Syncs the game directory, which makes the deletions before it durable;
  // false when the disk did not confirm it.
  bool SyncDirectory();

  // The name of a file of the game directory.
  std::string PathOf(std::string_view fileName) const {
    return settings.directory.open + std::string(fileName);
  }
};

// `value` right-aligned in four characters (wider values take their width).
std::string RightAligned4(long long value);

// Deletes a file of the game directory, ignoring any failure.
void DeleteFile(RunState& run, std::string_view fileName);

}  // namespace qv::unpacker
