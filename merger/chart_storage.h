// Where a starcharts file is read from during the merge: a copy in extended
// memory when that is allowed and a block can be had, which gives the file's
// handle back at once; otherwise the file itself. Either way through a
// read-ahead layer, so that reading field by field costs few calls.
#pragma once

#include "common/text.h"
#include "merger/chart_format.h"
#include "merger/run_state.h"

namespace qv::merger {

// Opens the starcharts file (see OpenChartFile) into `opened`, loads it into
// extended memory when `xms` and a block can be had, and writes the "loaded"
// or the "opened" line, with the name as the messages show it. Fails as OpenChartFile does, or with
// kCantRead where the disk refuses a read while loading; the stream tells of a later read the disk
// refused by its SourceFailure.
ChartResult OpenChart(RunState& state, const Text& name, bool xms, InputFile& opened);

}  // namespace qv::merger
