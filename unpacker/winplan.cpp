/*
 * Turns the Winplan parts of an open result file into data files of their own. The entry points
 * share the reader and status in ResultFile, and each seeks to its own place first, so one can run
 * where another was skipped. They copy signature bytes from file.dat, and the starchart header
 * also takes two bytes from file.gen, so both must be filled beforehand.
 */
#include "unpacker/winplan.h"

#include <algorithm>
#include <cstring>

#include "platform/little_endian.h"
#include "unpacker/output_file.h"

namespace qv::unpacker {
namespace {

// Winplan section of the result file.
constexpr size_t kFirstBlockSize = 4800;
constexpr size_t kRaceNamesSize = 682;
constexpr size_t kSecondBlockSize = 7800;
constexpr int64_t kTargetSignatureOffset = kFirstBlockSize + kRaceNamesSize + kSecondBlockSize;
constexpr char kNoTargets[] = "1211";
constexpr char kMoreTargets[] = "1120";
constexpr size_t kTargetSignatureSize = 4;
constexpr int32_t kMostKoreTargets = 5000;
constexpr int32_t kMostExtTargets = 1927;  // what fits in one 64 kB block
constexpr size_t kHiddenFieldOffset = 14;
constexpr size_t kHiddenFieldSize = 20;
constexpr uint8_t kHiddenFieldKey = 154;

// KOREn.DAT.
constexpr size_t kKoreHeaderSize = 102;
constexpr size_t kKoreSignatureOffset = 9;
constexpr size_t kKoreTargetGap = 16;

// Extended UFO list and SKOREn.DAT.
constexpr int16_t kFirstExtendedUfo = 101;
constexpr size_t kUfoRecordSize = 78;
constexpr size_t kSkoreHeaderSize = 105;
// The last header fields join up: five bytes from 96, the count at 101, the version at 103, the
// end at 105.
constexpr size_t kSkoreMagicOffset = 96;
constexpr char kSkoreMagic[] = "yAmsz";
constexpr size_t kSkoreCountOffset = 101;
constexpr size_t kSkoreVersionOffset = 103;

constexpr size_t kCopyPiece = 1024;

// Copies from where the reader stands: 4800 bytes go as four pieces of 1024 and one of 704. A
// piece not read in full is not written.
bool CopyBlock(ResultFile& file, OutputFile& out, uint64_t size) {
  uint8_t piece[kCopyPiece];
  while (size > 0) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(size, kCopyPiece));
    if (!file.reader.ReadExactly(piece, n) || !out.Write(piece, n)) return false;
    size -= n;
  }
  return true;
}

// Must run between the two blocks, as its read also takes the reader past the names. False makes
// the whole section count as lost.
bool WriteRaceNames(ResultFile& file) {
  uint8_t names[kRaceNamesSize];
  // A block that does not arrive leaves RACE.NM alone; the read marks the
  // result file faulty.
  if (!file.reader.ReadExactly(names, sizeof names)) return true;
  OutputFile out(file.run, file.status, file.run.PathOf("RACE.NM"), false);
  return out.Replace() && out.Write(names, sizeof names) && out.Close();
}

// The target part of KOREn.DAT: false when the records could not be copied.
bool WriteKoreTargets(ResultFile& file, OutputFile& kore) {
  uint8_t signature[kTargetSignatureSize];
  // A missing or unknown signature is no failure here: it takes the last branch, which writes the
  // form without targets.
  size_t got = file.reader.ReadSome(signature, sizeof signature);
  uint8_t gap[kKoreTargetGap] = {};
  if (got == sizeof signature && std::memcmp(signature, kMoreTargets, sizeof signature) == 0) {
    uint8_t countBytes[4];
    if (!file.reader.ReadExactly(countBytes, sizeof countBytes)) return true;
    int32_t count = GetS32(countBytes);
    // With an unusable count nothing of this part is written, not even its signature; the caller
    // goes straight on to the closing signature.
    if (count < 1 || count > kMostKoreTargets) return true;
    return kore.Write(kMoreTargets, kTargetSignatureSize) && kore.Write(gap, sizeof gap) &&
           kore.Write(countBytes, sizeof countBytes) &&
           CopyBlock(file, kore, uint64_t{kTargetRecordSize} * static_cast<uint32_t>(count));
  }
  return kore.Write(kNoTargets, kTargetSignatureSize) && kore.Write(gap, sizeof gap);
}

}  // namespace

void UnpackWinplanSection(ResultFile& file) {
  RunState& run = file.run;
  file.reader.SeekTo(file.winplanSectionOffset);
  OutputFile kore(run, file.status, file.PathOf("KORE", ".DAT"), false);
  if (!kore.Create()) return file.status.Note(UnpackFailure::kStarchartNotCreated);
  uint8_t header[kKoreHeaderSize] = {};
  std::memcpy(header, file.gen.data() + kGenTailOffset, 2);
  std::memcpy(header + kKoreSignatureOffset, file.dat.data(), kSignatureSize);
  // The calls stand in the order of the data in the result file, since each reads on from where
  // the one before it stopped.
  bool ok = kore.Write(header, sizeof header) && CopyBlock(file, kore, kFirstBlockSize) &&
            WriteRaceNames(file) && CopyBlock(file, kore, kSecondBlockSize) &&
            WriteKoreTargets(file, kore) && kore.Write(file.dat.data(), kSignatureSize);
  // Close comes first in the condition so that it also runs after a failed copy.
  ok = kore.Close() && ok;
  if (!ok) file.status.Note(UnpackFailure::kWinplanSectionLost);
}

void UnpackUfoDatabase(ResultFile& file) {
  RunState& run = file.run;
  uint8_t pointer[4], countBytes[2];
  file.reader.SeekTo(kUfoPointerOffset);
  bool read = file.reader.ReadExactly(pointer, sizeof pointer);
  if (read) {
    // The pointer counts from 1, so a value of 1 means the first byte of the file.
    file.reader.SeekTo(static_cast<int64_t>(GetU32(pointer)) - 1);
    read = file.reader.ReadExactly(countBytes, sizeof countBytes);
  }
  if (!read) return file.notify({UnpackNotice::kUfoListUnreadable});
  // The highest UFO number, not the number of records: 103 means three records, 101 to 103.
  // Negative values end here too.
  int16_t count = GetS16(countBytes);
  if (count < kFirstExtendedUfo) return;
  OutputFile out(run, file.status, file.PathOf("SKORE", ".DAT"));
  if (!out.Create()) {
    file.notify({UnpackNotice::kUfoFileNotCreated});
    file.status.dataLeftOut = true;
    return;
  }
  uint8_t header[kSkoreHeaderSize] = {};
  std::memcpy(header + kSkoreMagicOffset, kSkoreMagic, sizeof kSkoreMagic - 1);
  PutU16(header + kSkoreCountOffset, static_cast<uint16_t>(count));
  PutU16(header + kSkoreVersionOffset, static_cast<uint16_t>(file.subVersion));
  out.Write(header, sizeof header);
  bool allRead = true;
  // An int, because an int16_t could never exceed a count of 32767 and end the loop.
  for (int number = kFirstExtendedUfo; number <= count; ++number) {
    // A record that does not arrive in full is written with zeros for the
    // missing bytes.
    uint8_t record[kUfoRecordSize] = {};
    if (!file.reader.ReadExactly(record, sizeof record)) allRead = false;
    out.Write(record, sizeof record);
    if (!allRead && file.reader.AtEnd()) {
      // Every later record is all zeros: they are written at once.
      static constexpr uint8_t kZeros[64 * kUfoRecordSize] = {};
      // With a count of 103 and a file that ends within record 102, one record of 78 bytes is
      // left. After the last record the rest is 0.
      for (size_t rest = static_cast<size_t>(count - number) * kUfoRecordSize; rest > 0;) {
        size_t now = std::min(rest, sizeof kZeros);
        out.Write(kZeros, now);
        rest -= now;
      }
      break;
    }
  }
  if (!allRead) file.notify({UnpackNotice::kUfoListIncomplete});
  out.Close();
}

void AddAdditionalTargets(ResultFile& file) {
  RunState& run = file.run;
  file.reader.SeekTo(file.winplanSectionOffset + kTargetSignatureOffset);
  uint8_t signature[kTargetSignatureSize];
  if (!file.reader.ReadExactly(signature, sizeof signature)) return;
  if (std::memcmp(signature, kNoTargets, sizeof signature) == 0) return;
  if (std::memcmp(signature, kMoreTargets, sizeof signature) != 0) {
    return file.notify({UnpackNotice::kTargetSignatureWrong});
  }
  uint8_t countBytes[4];
  if (!file.reader.ReadExactly(countBytes, sizeof countBytes)) return;
  int32_t count = GetS32(countBytes);
  // 1927 records of 34 bytes take 65518 bytes. A larger count adds none at all, not the first
  // 1927.
  if (count < 1 || count > kMostExtTargets) return;
  size_t size = static_cast<size_t>(count) * kTargetRecordSize;
  HeapBlock records(run.host.heap, size);
  if (!records.Ok()) {
    file.notify({UnpackNotice::kNoMemoryForTargets});
    file.status.dataLeftOut = true;
    return;
  }
  // All records are read before TARGETn.EXT is opened, so a short read leaves an existing file as
  // it was.
  if (!file.reader.ReadExactly(records.data(), size)) {
    return file.notify({UnpackNotice::kTargetsUnreadable});
  }
  for (size_t r = 0; r < static_cast<size_t>(count); ++r) {
    uint8_t* field = records.data() + r * kTargetRecordSize + kHiddenFieldOffset;
    // The key falls by one with each byte, from 154 to 135, and starts again in the next record.
    for (size_t i = 0; i < kHiddenFieldSize; ++i) field[i] ^= kHiddenFieldKey - i;
  }
  OutputFile ext(run, file.status, file.PathOf("TARGET", ".EXT"));
  uint16_t before = 0;
  if (ext.OpenExisting()) {
    uint8_t word[2];
    if (ext.ReadAt(0, word, sizeof word) == sizeof word) before = GetU16(word);
  } else if (!ext.Create()) {
    file.notify({UnpackNotice::kTargetFileNotCreated});
    file.status.dataLeftOut = true;
    return;
  }
  uint16_t total = static_cast<uint16_t>(before + count);
  uint8_t word[2];
  PutU16(word, total);
  // The new records start over the old signature: after 10 earlier ones, at 2 + 10 * 34 = 342. The
  // signature then follows them, and the count is updated last.
  ext.WriteAt(2 + static_cast<int64_t>(before) * kTargetRecordSize, records.data(), size);
  ext.Write(file.dat.data(), kSignatureSize);
  ext.WriteAt(0, word, sizeof word);
  ext.Close();
  if (run.settings.extendedStatus) file.notify({UnpackNotice::kTargetsInExtFile, total});
}

}  // namespace qv::unpacker
