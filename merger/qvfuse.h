// QVFUSE merges the starcharts files chartN.qv of a game directory into one
// chart.qv, or in spread mode copies chart.qv back over the files of named
// races.
#pragma once

#include "merger/record_kinds.h"
#include "platform/process.h"

namespace qv {

int RunQvfuse(Host& host);

}  // namespace qv

namespace qv::merger {

// The run with another record kind table (one that passes
// RecordKindsAreValid); RunQvfuse runs with kRecordKinds.
int RunQvfuseWithKinds(Host& host, RecordKinds kinds);

}  // namespace qv::merger
