// QVTOPICS shows the entries of the help menu of the client's resource files,
// asks for one letter, and writes the chosen help pages as one plain-text
// glossary, converting the help markup to text.
#pragma once

#include "platform/process.h"

namespace qv {

int RunQvtopics(Host& host);

}  // namespace qv
