// The message section of a result file: MDATAn.DAT with an index that points
// into that file, and the empty message file beside it.
#pragma once

#include "unpacker/result_file.h"

namespace qv::unpacker {

// Unpacks the messages. Sets the result-file error on a short read; ends the
// program when memory for the index or a text is not there.
void UnpackMessages(ResultFile& file);

}  // namespace qv::unpacker
