// QVSPLIT, the result file unpacker: turns the result files PLAYERn.RST of a
// game directory into the players' data files.
#pragma once

#include "platform/process.h"

namespace qv {

int RunQvsplit(Host& host);

}  // namespace qv
