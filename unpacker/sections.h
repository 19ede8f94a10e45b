// The six record sections of a result file (ships, planets, starbases,
// targets, ship positions, combat recordings) and the data files made from
// them.
#pragma once

#include "unpacker/result_file.h"

namespace qv::unpacker {

// The record sections and the ship positions, in the order they are unpacked.
// Notes in the file's status a faulty result file, an unwritten data file, a
// section too large or memory too short, and stops at the first section that
// fails.
void UnpackMainSections(ResultFile& file);

}  // namespace qv::unpacker
