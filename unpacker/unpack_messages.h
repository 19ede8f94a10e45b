// QVSPLIT's messages for what the unpacking of a result file reports: the
// notices as they happen, and the end of the run that a failure demands.
#pragma once

#include "unpacker/run_state.h"
#include "unpacker/unpack_status.h"

namespace qv::unpacker {

// Shows a notice of the unpacking as its line.
void ShowNotice(RunState& run, const UnpackReport& report);

// Ends the run with the message and exit code of a failed unpacking.
[[noreturn]] void HaltForFailure(const RunState& run, const UnpackStatus& status);

}  // namespace qv::unpacker
