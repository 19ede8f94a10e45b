// The message section of a result file: MDATAn.DAT with an index that points
// into that file, and the empty message file beside it.
#pragma once

#include "unpacker/result_file.h"

namespace qv::unpacker {

// Unpacks the messages. Notes in the file's status a short read, or memory
// for the index or a text that is not there.
void UnpackMessages(ResultFile& file);

}  // namespace qv::unpacker
