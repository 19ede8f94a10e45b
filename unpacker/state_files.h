// The files that carry state between runs: the object checksum file
// CONTROL.DAT (and its per-player form CONTRLn.DAT with option W) and the
// unpacked-players file INIT.TMP. Each is replaced in one step, so a failed
// write leaves the old file whole; a replacement whose directory entry the
// disk did not confirm gets a warning line. They are stored with each player
// (StateFileBatch), before its result file may go.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "unpacker/run_state.h"

namespace qv::unpacker {

using InitWords = InitFileBytes;

// Reads up to 2499 entries of CONTROL.DAT into the control table, whose
// entries are zero: a missing or short file leaves the rest so.
void LoadControlFile(RunState& run);

// The control table as a control file, in `image` (a buffer of the run's,
// whose memory is in use already): 9996 bytes when any of the entries 1501 to
// 2499 is set, otherwise the first 6002.
void ControlFileImage(const ControlTable& table, ByteBuffer& image);

// Writes the control table to a player's CONTRLn.DAT (option W), replacing it
// in one step. It is a data file: false when it could not be written, and the
// run then ends with its fatal message and keeps the result file.
bool WritePlayerControlFile(RunState& run, std::string_view fileName);

// Up to 22 bytes of INIT.TMP; the bytes a missing or short file lacks are 0.
InitWords LoadInitFile(RunState& run);

// The state files as they stand once a player is unpacked: INIT.TMP and,
// without option W, CONTROL.DAT. They go to the disk in the same batch as the
// player's data files, before its result file may be erased, so that a
// result file that is gone always has its entries in them, whatever ends the
// run later. Each is replaced in one step: old or new, never partial.
class StateFileBatch {
 public:
  // Writes the temporary files and starts their write-back.
  StateFileBatch(RunState& run, const InitWords& init);
  StateFileBatch(const StateFileBatch&) = delete;
  StateFileBatch& operator=(const StateFileBatch&) = delete;

  // Moves the files into place, once the data files are synced; the sync of
  // their directory is the caller's. False, after a warning line for each,
  // when any could not be written: the result file must then stay.
  bool Install();
  // When the run ends before Install: a warning line for each file whose
  // temporary file could not be written.
  void ReportFailed();
  // After the directory sync: a warning line for each file moved into place
  // that the disk did not confirm.
  void Confirm(bool directorySynced);

 private:
  struct File {
    std::string path;
    std::unique_ptr<FileReplacement> replacement;
    bool installed = false;
  };
  void Stage(std::string_view fileName, const uint8_t* image, size_t size);

  RunState& run_;
  std::vector<File> files_;
};

}  // namespace qv::unpacker
