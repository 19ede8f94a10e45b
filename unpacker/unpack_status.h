// What the unpacking of one result file reports: the notices it gives as it
// goes and the status it ends with. The unpacking never prints and never ends
// the run; the driver turns both into the program's messages
// (unpacker/unpack_messages.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qv::unpacker {

// What went wrong, from the least to the worst: a later failure replaces an
// earlier one only when it is worse.
enum class UnpackFailure : uint8_t {
  kNone,
  kFaultyResultFile,         // a read came up short, a count or a checksum is wrong
  kUnwrittenFile,            // a data file was not written in full (`unwrittenFile`)
  kUnwrittenWinplanSection,  // KOREn.DAT or RACE.NM could not be synced
  // The fatal ones: the run ends at once, before the data files are synced.
  kSectionTooLarge,      // a record section larger than the data files allow
  kNoMemoryForSection,   // no heap block for a record section
  kNoMemoryForIndex,     // nor for the message index
  kNoMemoryForText,      // nor for a message text
  kStarchartNotCreated,  // KOREn.DAT cannot be created
  kWinplanSectionLost,   // the Winplan section could not be copied whole
};

struct UnpackStatus {
  UnpackFailure failure = UnpackFailure::kNone;
  // The name (as built) of the first data file that could not be created or
  // written in full.
  std::string unwrittenFile;
  // A data file was left out while the unpacking went on (it could not be
  // created, or memory was short): the result file is kept, as its data are
  // not all on the disk.
  bool dataLeftOut = false;

  void Note(UnpackFailure worse) {
    if (worse > failure) failure = worse;
  }
  void NoteUnwritten(const std::string& path) {
    if (unwrittenFile.empty()) unwrittenFile = path;
    Note(UnpackFailure::kUnwrittenFile);
  }
  bool Faulty() const { return failure != UnpackFailure::kNone; }
  bool Fatal() const { return failure >= UnpackFailure::kSectionTooLarge; }
  // A data file is unwritten, or worse: the unpacking stops at once.
  bool Stopped() const { return failure >= UnpackFailure::kUnwrittenFile; }
};

// What the unpacking tells as it goes, at the moment it happens.
enum class UnpackNotice : uint8_t {
  kRecordCount,           // `value` records of the kind `item`
  kMessageCount,          // `value` messages
  kChecksumIgnored,       // the checksum of `item` records is off by `value` (option F)
  kChecksumError,         // the checksum of `item` records is wrong (shown with option X)
  kUfoListUnreadable,     // the extended UFO list could not be read
  kUfoFileNotCreated,     // SKOREn.DAT could not be created
  kUfoListIncomplete,     // records of the extended UFO list did not arrive
  kTargetSignatureWrong,  // the Winplan section's target signature is neither form
  kNoMemoryForTargets,    // the additional targets do not fit in memory
  kTargetsUnreadable,     // the additional targets could not be read
  kTargetFileNotCreated,  // TARGETn.EXT could not be created
  kTargetsInExtFile,      // TARGETn.EXT now holds `value` contacts (option X)
};

struct UnpackReport {
  UnpackNotice notice;
  long long value = 0;
  std::string_view item = {};
};

using UnpackReporter = std::function<void(const UnpackReport&)>;

}  // namespace qv::unpacker
