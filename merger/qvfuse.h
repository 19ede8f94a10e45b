// QVFUSE merges the starcharts files chartN.qv of a game directory into one
// chart.qv, or in spread mode copies chart.qv back over the files of named
// races.
#pragma once

#include "platform/process.h"

namespace qv {

int RunQvfuse(Host& host);

}  // namespace qv
