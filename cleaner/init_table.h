// INIT.TMP, the record of unpacked players: 11 little-endian words, the word of
// player n at bytes 2n-2 and 2n-1. A word that is not 0 means that the
// player's files are present.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/file_system.h"

namespace qv::cleaner {

inline constexpr size_t kInitPlayers = 11;
inline constexpr size_t kInitFileSize = 2 * kInitPlayers;

// Indexed by player number minus 1.
using InitTable = std::array<uint16_t, kInitPlayers>;

// Reads up to 22 bytes of `name` into `table`, all zero first; a missing
// file leaves it so, a shorter one fills only the bytes it has. The DOS code
// of a file that exists but could not be opened or read (the table is then
// all zero), otherwise 0. A write-protected file is read like any other: its
// players are still recorded, whatever becomes of its rewrite.
int ReadInitTable(FileSystem& files, std::string_view name, InitTable& table);

// Replaces `name` by the 22 bytes of the table in one step (ReplaceFile):
// 0, kReplaceUnconfirmed, or the DOS error code, the old file kept.
int WriteInitTable(FileSystem& files, std::string_view name, const InitTable& table);

}  // namespace qv::cleaner
