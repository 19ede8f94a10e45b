// The unpacking of one result file, from its header to the Winplan part, in
// the order of its steps: the main sections, the messages, the stale files,
// CONTRLn.DAT and the Winplan parts.
#pragma once

#include "platform/file_system.h"
#include "unpacker/run_state.h"
#include "unpacker/unpack_status.h"

namespace qv::unpacker {

// Unpacks the open result file of `player`, telling `notify` what it meets
// on the way. The status says what went wrong: a faulty result file, a data
// file not written, a fatal failure; the driver speaks for it.
UnpackStatus UnpackResultFile(RunState& run, FileSystem::Handle handle, int player,
                              const UnpackReporter& notify);

}  // namespace qv::unpacker
