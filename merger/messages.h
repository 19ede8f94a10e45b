// The texts of QVFUSE's messages (see platform/message_text.h). RunState
// writes each error and warning after "QVFUSE: ".
#pragma once

#include <string_view>

namespace qv::merger::messages {

// Progress lines.
inline constexpr std::string_view kUsingRaces = "Using races {}";
// WriteStorageLine shows either this text or the next, depending on whether the run put its files
// in extended memory.
inline constexpr std::string_view kUsingXms = "Using XMS.";
inline constexpr std::string_view kUsingFiles = "Using DOS files.";
// A starcharts file that cannot be read.
inline constexpr std::string_view kBadFormat =
    "Bad file format: {}\r\n"
    "This file is not a Trevic 1.0.8 starcharts file. If it's from an\r\n"
    "older Trevic version, load it into Trevic once to convert it to the\r\n"
    "new format.";
// The braces take the file name in the form that Settings::Shown gives it. ChartFailure fills them
// in here, in kCantRead and in kBadFormat.
inline constexpr std::string_view kCantOpen = "Can't open `{}'.";
inline constexpr std::string_view kCantRead = "Can't read `{}'.";
// Has no place for a file name, so ChartFailure returns it as it stands, without Filled.
inline constexpr std::string_view kOutOfHandles =
    "Out of file handles. Make more file handles available by setting\r\n"
    "`FILES=30' in CONFIG.SYS, or install an XMS driver so QVFUSE can\r\n"
    "use that.";
inline constexpr std::string_view kBadPropertyRecord =
    "Invalid object property record in starcharts file";
inline constexpr std::string_view kOutOfMemory = "Out of memory";
inline constexpr std::string_view kMagicGone = "can't happen: bad magic";
// The command line and the dialogue.
inline constexpr std::string_view kInvalidOption = "Invalid option `{}'. Use `qvfuse -?' for help.";
inline constexpr std::string_view kRaceTwice = "Race number `{}' specified twice.";
inline constexpr std::string_view kTooManyDirectories = "Too many directory names.";
// Spread ends the run with this when the race list is empty. A merge needs no named races, because
// CompressRaceList adds the others itself.
inline constexpr std::string_view kNoRaces = "No race numbers specified on command line.";
inline constexpr std::string_view kNoCharts =
    "Specified directory doesn't contain starcharts files.";
inline constexpr std::string_view kNoAnswer = "No answer: the input has ended.";
inline constexpr std::string_view kInvalidRaceAnswer =
    "ERROR: invalid race number `{}' specified, please try again.";
inline constexpr std::string_view kRaceAnswerTwice =
    "WARNING: race number `{}' specified twice -- ignored second time";
inline constexpr std::string_view kNoChartsAnswer =
    "ERROR: This directory does not contain starcharts files. Please enter\r\n"
    "       another one.";
// The merge.
inline constexpr std::string_view kInvalidSize =
    "warning: record {} in player {}'s file has invalid size";
// Takes the record first and the player second, like the texts on either side; swapped arguments
// would still read as a plausible message.
inline constexpr std::string_view kCutShort = "warning: record {} in player {}'s file is cut short";
inline constexpr std::string_view kUnknownRecord =
    "warning: copying unknown record {} from player {} verbatim";
// Ends a merge when CompressRaceList finds no race whose file is present.
inline constexpr std::string_view kNoRacesLeft = "Should not happen: no races in compressed list";
// The output.
inline constexpr std::string_view kCantCreateOutput = "Can't create output file.";
// Fatal: both passes succeeded, but the commit failed with something other than
// kReplaceUnconfirmed.
inline constexpr std::string_view kCantWriteOutput = "Can't write output file.";
// Spread gives this both when a target cannot be created and when copying or committing it fails,
// then goes on to the next race.
inline constexpr std::string_view kCantCreateTarget = "warning: can't create file {}";
// Unlike the two texts above, this one goes with a commit that counts as done, so the run carries
// on and can still return 0.
inline constexpr std::string_view kUnconfirmed =
    "warning: file {} written, but the disk did not confirm it";

// Holds each text above once. Nothing ties the array to the constants, so a new message has to be
// added here by hand.
inline constexpr std::string_view kAll[] = {
    kUsingRaces,       kUsingXms,          kUsingFiles,         kBadFormat,        kCantOpen,
    kCantRead,         kOutOfHandles,      kBadPropertyRecord,  kOutOfMemory,      kMagicGone,
    kInvalidOption,    kRaceTwice,         kTooManyDirectories, kNoRaces,          kNoCharts,
    kNoAnswer,         kInvalidRaceAnswer, kRaceAnswerTwice,    kNoChartsAnswer,   kInvalidSize,
    kCutShort,         kUnknownRecord,     kNoRacesLeft,        kCantCreateOutput, kCantWriteOutput,
    kCantCreateTarget, kUnconfirmed,
};

}  // namespace qv::merger::messages
