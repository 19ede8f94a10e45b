// QVCLEAN deletes the per-player files of some or all players from a game
// directory and keeps INIT.TMP, the record of unpacked players, in step with
// what is left.
#pragma once

#include "platform/process.h"

namespace qv {

int RunQvclean(Host& host);

}  // namespace qv
