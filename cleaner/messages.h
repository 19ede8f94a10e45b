// The texts of QVCLEAN's messages (see platform/message_text.h).
#pragma once

#include <string_view>

namespace qv::cleaner::messages {

// No line break at the end: the answer is typed on the same line.
inline constexpr std::string_view kConfirm = "Kill all game files in {} (y/n)?: ";
inline constexpr std::string_view kPlayerCleaned = "Player {} files deleted.";
inline constexpr std::string_view kPlayerNotFound = "Player {} data files not found.";
// The number counts recorded players and players of whom a file could not be deleted.
inline constexpr std::string_view kPlayersLeft = "{} player's files remain.";
inline constexpr std::string_view kNoneLeft = "No player data files remain.";
// Needs a confirmed run that deleted no player's file; with players named on the command line,
// kNoneLeft is printed instead.
inline constexpr std::string_view kNoneFound = "No player data files found.";
inline constexpr std::string_view kCouldNotDelete = "QVCLEAN: Warning - Could not delete {}.";
inline constexpr std::string_view kCouldNotReadInit = "QVCLEAN: Error - Could not read INIT.TMP.";
// Also printed when the disk does not confirm the deletions, before a rewrite is tried.
inline constexpr std::string_view kCouldNotWriteInit =
    "QVCLEAN: Warning - Could not write INIT.TMP.";
inline constexpr std::string_view kInitUnconfirmed =
    "QVCLEAN: Warning - INIT.TMP written, but the disk did not confirm it.";
inline constexpr std::string_view kInvalidParameter = "Invalid Parameter. QVCLEAN /? for help.";

// Holds each text above in the same order; a new message has to be added here by hand.
inline constexpr std::string_view kAll[] = {
    kConfirm,           kPlayerCleaned,   kPlayerNotFound,   kPlayersLeft,
    kNoneLeft,          kNoneFound,       kCouldNotDelete,   kCouldNotReadInit,
    kCouldNotWriteInit, kInitUnconfirmed, kInvalidParameter,
};

}  // namespace qv::cleaner::messages
