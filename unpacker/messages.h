// The texts of QVSPLIT's messages (see platform/message_text.h).
#pragma once

#include <string_view>

namespace qv::unpacker::messages {

// The players and the result files.
inline constexpr std::string_view kCantOpen = "Can't open PLAYER{}.RST.";
inline constexpr std::string_view kNothingUnpacked = "No RST files found - nothing unpacked.";
inline constexpr std::string_view kHelpHint = "Type \"QVSPLIT /?\" for a help screen.";
// The /? it points to is answered at the very start of RunQvsplit, before the banner is written
// and the command line is read.
inline constexpr std::string_view kInvalidParameter = "Invalid Parameter. QVSPLIT /? for help.";
// The unpacking.
inline constexpr std::string_view kFaultyResultFile = "FATAL: Error in RST file.";
inline constexpr std::string_view kUnwritten = "FATAL: Can't write {}.";
inline constexpr std::string_view kChecksumError = "ERROR: Checksum error in {}.";
inline constexpr std::string_view kChecksumIgnored =
    "WARNING: Ignoring checksum error in {} (off by {}).";
// The text spans two screen lines, so it carries its own \r\n; the seven spaces after it set the
// second line under the first word behind "FATAL: ".
inline constexpr std::string_view kSectionTooLarge =
    "FATAL: Empire too large. This QVSPLIT doesn't support RST chunks larger\r\n"
    "       than 64 kB. Run QVCLEAN as soon as possible to avoid errors.";
inline constexpr std::string_view kNoMemoryForSection =
    "FATAL: Out of memory. You should run QVCLEAN as soon as possible to avoid errors.";
inline constexpr std::string_view kNoMemoryForIndex =
    "FATAL: Not enough memory to load message index.";
inline constexpr std::string_view kNoMemoryForText =
    "FATAL: Not enough memory to load message data.";
// The Winplan parts.
inline constexpr std::string_view kStarchartNotCreated = "FATAL: Can't create starchart file.";
// A run that stops on this line ends with exit code 1, while one that stops on kFaultyResultFile
// ends with 0; the prefix test holds both to that.
inline constexpr std::string_view kWinplanSectionLost =
    "ERROR: Error unpacking Windows part of RST file.";
inline constexpr std::string_view kUfoListUnreadable =
    "ERROR: error reading extended UFO database from RST";
inline constexpr std::string_view kUfoFileNotCreated =
    "ERROR: can't create extended UFO database file";
inline constexpr std::string_view kUfoListIncomplete =
    "ERROR: error unpacking extended UFO database";
inline constexpr std::string_view kTargetSignatureWrong = "WARNING: Invalid KORE signature";
inline constexpr std::string_view kNoMemoryForTargets =
    "ERROR: Not enough memory to load additional targets";
inline constexpr std::string_view kTargetsUnreadable = "ERROR: Unable to read additional targets";
// The x is part of the text, not a placeholder: no player number is filled in here or in
// kTargetsInExtFile, whose {} takes the count.
inline constexpr std::string_view kTargetFileNotCreated = "ERROR: Unable to create TARGETx.EXT";
inline constexpr std::string_view kTargetsInExtFile = "{} contacts in TARGETx.EXT";
// The state files.
inline constexpr std::string_view kCantRead = "FATAL: Can't read {}.";
inline constexpr std::string_view kStateFileUnwritten = "WARNING: Can't write {}.";
inline constexpr std::string_view kUnconfirmed =
    "WARNING: {} written, but the disk did not confirm it.";
// Comes from ConfirmErasures at the end of the run, once for each erased result file, when the
// closing sync of the directory fails.
inline constexpr std::string_view kErasureUnconfirmed =
    "WARNING: {} erased, but the disk did not confirm it.";

// Holds the messages declared above in the same order; the progress lines below stay out of it.
// Nothing ties a new constant to this list, so it has to be entered here by hand.
inline constexpr std::string_view kAll[] = {
    kCantOpen,
    kNothingUnpacked,
    kHelpHint,
    kInvalidParameter,
    kFaultyResultFile,
    kUnwritten,
    kChecksumError,
    kChecksumIgnored,
    kSectionTooLarge,
    kNoMemoryForSection,
    kNoMemoryForIndex,
    kNoMemoryForText,
    kStarchartNotCreated,
    kWinplanSectionLost,
    kUfoListUnreadable,
    kUfoFileNotCreated,
    kUfoListIncomplete,
    kTargetSignatureWrong,
    kNoMemoryForTargets,
    kTargetsUnreadable,
    kTargetFileNotCreated,
    kTargetsInExtFile,
    kCantRead,
    kStateFileUnwritten,
    kUnconfirmed,
    kErasureUnconfirmed,
};

// Progress lines, which the manual page describes elsewhere.
inline constexpr std::string_view kUnpacking = "Unpacking {}:";
// Has no full stop because kEraseFailed may follow on the same line, as in "Erasing PLAYER4.RST:
// Error!"; the line is ended after that.
inline constexpr std::string_view kErasing = "Erasing {}";
inline constexpr std::string_view kEraseFailed = ": Error!";
// The placeholder has no width, so the count must arrive already padded: 2 gives "   2 ships",
// while 11000 fills more than the padding and is shown whole.
inline constexpr std::string_view kRecordCount = "{} {}";  // the count, right-aligned, and the kind
// The second {} takes the plural ending, nothing for a count of 1 and "s" otherwise: "1 RST file
// unpacked." but "11 RST files unpacked."
inline constexpr std::string_view kUnpackedCount = "{} RST file{} unpacked.";

}  // namespace qv::unpacker::messages
