// The six record sections of a result file (ships, planets, starbases,
// targets, ship positions, combat recordings) and the data files made from
// them.
#pragma once

#include "unpacker/result_file.h"

namespace qv::unpacker {

// The record sections and the ship positions, in the order they are unpacked.
// Sets the result-file error, or notes an unwritten data file, and stops at
// the first section that fails; may end the program when a section is too
// large or memory is short.
void UnpackMainSections(ResultFile& file);

}  // namespace qv::unpacker
