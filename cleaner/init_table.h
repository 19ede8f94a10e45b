// Reading and writing INIT.TMP, the record of unpacked players (its layout:
// common/game_files.h).
#pragma once

#include <string_view>

#include "common/game_files.h"
#include "platform/file_system.h"

namespace qv::cleaner {

// Reads up to 22 bytes of `name` into `table`, all zero first; a missing
// file leaves it so, a shorter one fills only the bytes it has. The DOS code
// of a file that exists but could not be opened or read (the table is then
// all zero), otherwise 0. A write-protected file is read like any other: its
// players are still recorded, whatever becomes of its rewrite.
int ReadInitTable(FileSystem& files, std::string_view name, InitFileBytes& table);

// Replaces `name` by the 22 bytes of the table in one step (ReplaceFile):
// 0, kReplaceUnconfirmed, or the DOS error code, the old file kept.
int WriteInitTable(FileSystem& files, std::string_view name, const InitFileBytes& table);

}  // namespace qv::cleaner
