// The unpacking of one result file, from its header to the Winplan part, in
// the order of its steps: the main sections, the messages, the stale files,
// CONTRLn.DAT and the Winplan parts.
#pragma once

#include "unpacker/result_reader.h"
#include "unpacker/run_state.h"

namespace qv::unpacker {

// Unpacks the open result file of `player`. Sets the run's result-file error
// (or notes an unwritten data file) when the file is faulty; may end the
// program on the fatal conditions of the sections and the Winplan part.
void UnpackResultFile(RunState& run, ResultReader& reader, int player);

}  // namespace qv::unpacker
