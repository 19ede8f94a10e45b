// QVENROL registers an additional resource file with the client: it tests
// that the named file is a valid resource file and adds a line naming it, with
// an optional comment, to qv-res.cfg in the directory of the program itself.
#pragma once

#include "platform/process.h"

namespace qv {

int RunQvenrol(Host& host);

}  // namespace qv
