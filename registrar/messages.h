// The texts of QVENROL's messages (see platform/message_text.h).
#pragma once

#include <string_view>

namespace qv::registrar::messages {

// The {} takes the upper-cased name cut to 127 bytes: extra.res shows as EXTRA.RES.
inline constexpr std::string_view kCreated = "Created QV-RES.CFG and added {}";
inline constexpr std::string_view kAdded = "File {} has been added to the list.";
// Exit code 0; the configuration is still rewritten, with no line added.
inline constexpr std::string_view kAlreadyRegistered = "File {} was already registered.";
inline constexpr std::string_view kNoFileName =
    "ERROR: Specified line does not contain a file name.";
inline constexpr std::string_view kCantOpen = "ERROR: Could not open file {}";
inline constexpr std::string_view kNotAResourceFile =
    "ERROR: The file {} is not a valid Trevic resource file.";
// Exactly 100 lines still pass; a 101st ends the run before anything is written.
inline constexpr std::string_view kTooLong = "ERROR: QV-RES.CFG is too long.";
// Also given when the configuration exists but cannot be opened.
inline constexpr std::string_view kIoError = "ERROR: I/O error.";
inline constexpr std::string_view kCantCreate = "ERROR: Can't create QV-RES.CFG.";
// Follows a success message: the new file is in place and the exit code stays 0.
inline constexpr std::string_view kUnconfirmed =
    "WARNING: QV-RES.CFG written, but the disk did not confirm it.";

inline constexpr std::string_view kAll[] = {
    kCreated,          kAdded,   kAlreadyRegistered, kNoFileName, kCantOpen,
    kNotAResourceFile, kTooLong, kIoError,           kCantCreate, kUnconfirmed,
};

}  // namespace qv::registrar::messages
