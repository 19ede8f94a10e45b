// The texts of QVTOPICS's messages (see platform/message_text.h).
#pragma once

#include <string_view>

namespace qv::glossary::messages {

// None of these texts ends its own line: callers append the line end or use WriteLine. Filled puts
// its arguments in place of the braces.
inline constexpr std::string_view kCantOpenMain = "Can't open QV.RES";
inline constexpr std::string_view kFileNotLoaded =
    "WARNING: Can't load additional resource file {}";
inline constexpr std::string_view kFileInvalid = "WARNING: File {} is invalid";
inline constexpr std::string_view kConfigUnreadable = "WARNING: Can't read {}";
inline constexpr std::string_view kPageUnreadable =
    "Error in resource file: Could not read page #{}.";
// For a page that is too large; a missing heap block ends in the run-time error instead, without a
// text from here.
inline constexpr std::string_view kOutOfMemory = "Out of memory.";
inline constexpr std::string_view kCantCreate = "Can't create {}.";
// The page being scanned, then the up to five characters found after the mark: an unusable "12?45"
// on page 20000 shows as 20000->12?45.
inline constexpr std::string_view kInvalidCrossReference =
    "WARNING: Invalid cross reference {}->{}.";
inline constexpr std::string_view kWriteFailed =
    "WARNING: An I/O error occured while converting. The file\r\n"
    "         may be incomplete.";
inline constexpr std::string_view kUnconfirmed =
    "WARNING: {} written, but the disk did not confirm it.";
// The quotes stay empty when the menu line ended before its type.
inline constexpr std::string_view kInvalidEntryType = "WARNING: Invalid entry type `{}'.";
// After an empty line.
inline constexpr std::string_view kNoEntries =
    "WARNING: The help menu has no entries; nothing written.";
inline constexpr std::string_view kNoneChosen = "WARNING: No entry was chosen; nothing written.";

// Nothing ties this list to the constants above, so a new message has to be added here by hand.
inline constexpr std::string_view kAll[] = {
    kCantOpenMain,   kFileNotLoaded, kFileInvalid,      kConfigUnreadable,
    kPageUnreadable, kOutOfMemory,   kCantCreate,       kInvalidCrossReference,
    kWriteFailed,    kUnconfirmed,   kInvalidEntryType, kNoEntries,
    kNoneChosen,
};

}  // namespace qv::glossary::messages
