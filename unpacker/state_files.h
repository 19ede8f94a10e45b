// The files that carry state between runs: the object checksum file
// CONTROL.DAT (and its per-player form CONTRLn.DAT with option W) and the
// unpacked-players file INIT.TMP. Both are replaced in one step, so a failed
// write leaves the old file whole; a replacement whose directory entry the
// disk did not confirm gets a warning line.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "unpacker/run_state.h"

namespace qv::unpacker {

using InitWords = InitFileBytes;

// Reads up to 2499 entries of CONTROL.DAT into the control table (cleared
// first); a missing or short file leaves the rest zero.
void LoadControlFile(RunState& run);

// The control table as a control file: 9996 bytes when any of the entries 1501
// to 2499 is set, otherwise the first 6002.
std::string ControlFileImage(const ControlTable& table);

// Writes the control table to CONTROL.DAT, replacing it in one step; a
// failure is reported with a warning line.
void WriteControlFile(RunState& run);
// Writes the control table to a player's CONTRLn.DAT (option W), replacing it
// in one step. It is a data file: a failure is noted in the run as an
// unwritten file.
void WritePlayerControlFile(RunState& run, std::string_view fileName);

// Up to 22 bytes of INIT.TMP; the bytes a missing or short file lacks are 0.
InitWords LoadInitFile(RunState& run);
void WriteInitFile(RunState& run, const InitWords& words);

}  // namespace qv::unpacker
