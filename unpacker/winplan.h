// The parts of a Winplan result file: the Winplan section (KOREn.DAT and
// RACE.NM), the extended UFO list (SKOREn.DAT) and the additional targets that
// option T adds to TARGETn.EXT.
#pragma once

#include "unpacker/result_file.h"

namespace qv::unpacker {

// Writes KOREn.DAT and RACE.NM. Notes in the file's status a starchart file
// that cannot be made or a section that cannot be copied.
void UnpackWinplanSection(ResultFile& file);

// Writes SKOREn.DAT when the list holds UFOs beyond the hundredth.
void UnpackUfoDatabase(ResultFile& file);

// Adds the section's additional targets, with their names made plain, to
// TARGETn.EXT.
void AddAdditionalTargets(ResultFile& file);

}  // namespace qv::unpacker
