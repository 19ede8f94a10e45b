// One result file PLAYERn.RST as the steps of its unpacking share it: the
// layout of its header and GEN block, the signatures made from it, and the
// record of what one unpacking knows about the file. The layouts are those
// of the game's result and data files.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "unpacker/result_reader.h"
#include "unpacker/run_state.h"
#include "unpacker/unpack_status.h"

namespace qv::unpacker {

// Header of the result file.
inline constexpr size_t kSectionPointerCount = 8;
inline constexpr size_t kSectionPointersSize = 4 * kSectionPointerCount;
inline constexpr size_t kWinplanHeaderOffset = 32;
inline constexpr size_t kWinplanHeaderSize = 12;
inline constexpr size_t kSubVersionOffset = 6;      // within the Winplan header
inline constexpr size_t kWinplanPointerOffset = 8;  // within the Winplan header
inline constexpr int64_t kUfoPointerOffset = 48;    // in the file
// A target record, in the target section and among a Winplan file's
// additional targets alike.
inline constexpr size_t kTargetRecordSize = 34;

enum SectionPointer {
  kShipsPointer = 1,
  kTargetsPointer = 2,
  kPlanetsPointer = 3,
  kStarbasesPointer = 4,
  kMessagesPointer = 5,
  kShipPositionsPointer = 6,
  kGenPointer = 7,
  kCombatPointer = 8,
};

// GEN block.
inline constexpr size_t kGenBlockSize = 144;
inline constexpr size_t kGenCopiedSize = 128;
inline constexpr size_t kDisSignatureOffset = 118;
inline constexpr size_t kSignatureSize = 10;
inline constexpr size_t kGenTailOffset = 140;
inline constexpr size_t kGenTailSize = 4;

// GENn.DAT.
inline constexpr size_t kGenFileSize = 157;
inline constexpr size_t kGenFileTailOffset = 153;

using Signature = std::array<uint8_t, kSignatureSize>;

// What one unpacking knows about its result file, and what it reports: its
// status and its notices.
struct ResultFile {
  ResultFile(RunState& r, ResultReader& rd, UnpackStatus& s, const UnpackReporter& n, int p)
      : run(r), reader(rd), status(s), notify(n), player(p) {}

  RunState& run;
  ResultReader& reader;
  UnpackStatus& status;
  const UnpackReporter& notify;
  int player;
  // File offsets (pointer − 1) of sections 1 to 8; element 0 unused.
  std::array<int64_t, kSectionPointerCount + 1> sections{};
  bool winplanForm = false;  // the Winplan form of the file, with its signature "VER3.5"
  int subVersion = 0;
  int64_t winplanSectionOffset = 0;
  std::array<uint8_t, kGenBlockSize> gen{};
  Signature dis{};
  Signature dat{};
  std::array<uint8_t, kGenFileSize> genFile{};

  std::string FileName(std::string_view base, std::string_view extension) const {
    return PlayerFileName(base, player, extension);
  }
  std::string PathOf(std::string_view base, std::string_view extension) const {
    return run.PathOf(FileName(base, extension));
  }
};

}  // namespace qv::unpacker
