// The six record sections of a result file (ships, planets, starbases,
// targets, ship positions, combat recordings): counts, checksums, control
// table entries and the .DAT/.DIS files made from them.
#include "unpacker/sections.h"

#include <array>
#include <cstring>

#include "platform/little_endian.h"
#include "unpacker/output_file.h"

namespace qv::unpacker {
namespace {

// The largest section the game's data files allow.
constexpr uint32_t kLargestSection = 65520;
constexpr int64_t kLongShipPositions = 7992;
constexpr int64_t kShortShipPositions = 4000;
constexpr int kTargetsInDatFile = 50;
// Keys above this number belong to the second range of the control table.
constexpr int kFirstRangeKeys = 500;
constexpr int kSecondRangeShift = 1500;

struct Section {
  SectionPointer pointer;
  const char* base;
  const char* item;  // null for the ship positions, which have no count
  uint32_t recordSize;
  bool countAlways;          // otherwise only with option X
  bool checksummed;          // has a .DIS twin, a GEN checksum and control entries
  size_t genChecksumOffset;  // in the GEN block
  size_t genFileSumOffset;   // in GENn.DAT
  int controlBase;
  size_t keyOffset;  // of the control key word in a record
};

constexpr Section kShips{kShipsPointer, "SHIP", "ship", 107, true, true, 128, 129, 0, 0};
constexpr Section kPlanets{kPlanetsPointer, "PDATA", "planet", 85, true, true, 132, 133, 500, 2};
constexpr Section kStarbases{
    kStarbasesPointer, "BDATA", "starbase", 156, true, true, 136, 137, 1000, 0};
constexpr Section kTargets{
    kTargetsPointer, "TARGET", "contact", kTargetRecordSize, false, false, 0, 0, 0, 0};
constexpr Section kShipPositions{
    kShipPositionsPointer, "SHIPXY", nullptr, 0, false, false, 0, 0, 0, 0};
constexpr Section kCombat{kCombatPointer, "VCR", "combat recording", 100, false, false, 0, 0, 0, 0};

// The sum of the bytes, as unsigned values, in 32 bits.
uint32_t ByteSum(const uint8_t* data, size_t size) {
  uint32_t sum = 0;
  for (size_t i = 0; i < size; ++i) sum += data[i];
  return sum;
}

void WriteDataFile(ResultFile& file, std::string_view extension, const Section& section,
                   const uint16_t* count, const uint8_t* records, size_t size,
                   const Signature& signature) {
  OutputFile out(file.run, file.status, file.PathOf(section.base, extension));
  if (!out.CreateOrReport()) return;
  if (count != nullptr) {
    uint8_t word[2];
    PutU16(word, *count);
    out.Write(word, sizeof word);
  }
  out.Write(records, size);
  out.Write(signature.data(), signature.size());
  out.Close();
}

// The most records a section of a checksummed kind can hold.
constexpr size_t kMostRecords = kLargestSection / kPlanets.recordSize;
static_assert(kPlanets.recordSize <= kShips.recordSize &&
              kPlanets.recordSize <= kStarbases.recordSize);
using RecordSums = std::array<uint32_t, kMostRecords>;

// The byte sum of each record, and of them all, in one pass over the bytes.
uint32_t SumRecords(const uint8_t* records, uint16_t count, uint32_t recordSize, RecordSums& sums) {
  uint32_t total = 0;
  for (size_t i = 0; i < count; ++i) {
    sums[i] = ByteSum(records + i * recordSize, recordSize);
    total += sums[i];
  }
  return total;
}

// Compares the sum of the records with the GEN block's checksum; false when
// the section must not be written.
bool ChecksumAccepted(ResultFile& file, const Section& section, uint32_t computed) {
  uint32_t expected = GetU32(file.gen.data() + section.genChecksumOffset);
  if (expected == computed) return true;
  const Settings& settings = file.run.settings;
  if (settings.ignoreChecksums) {
    auto offBy = static_cast<int32_t>(expected - computed);
    file.notify({UnpackNotice::kChecksumIgnored, offBy, section.item});
    return true;
  }
  if (settings.extendedStatus) file.notify({UnpackNotice::kChecksumError, 0, section.item});
  file.status.Note(UnpackFailure::kFaultyResultFile);
  return false;
}

void EnterChecksums(ResultFile& file, const Section& section, uint16_t count,
                    const uint8_t* records, uint32_t recordSum, const RecordSums& sums) {
  uint32_t fileSum = 2 * (recordSum + (count & 0xFF) + (count >> 8)) +
                     ByteSum(file.dat.data(), kSignatureSize) +
                     ByteSum(file.dis.data(), kSignatureSize);
  PutU32(file.genFile.data() + section.genFileSumOffset, fileSum);
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* record = records + size_t{i} * section.recordSize;
    int key = GetS16(record + section.keyOffset);
    if (key > kFirstRangeKeys) key += kSecondRangeShift;
    int entry = section.controlBase + key;
    if (entry >= 1 && entry <= kControlEntries) {
      file.run.control[entry] = sums[i];
    }
  }
}

void WriteTargets(ResultFile& file, const Section& section, uint16_t count,
                  const uint8_t* records) {
  if (file.run.settings.targetExtFiles && count > kTargetsInDatFile) {
    uint16_t rest = count - kTargetsInDatFile;
    const uint8_t* beyond = records + size_t{kTargetsInDatFile} * kTargetRecordSize;
    WriteDataFile(file, ".EXT", section, &rest, beyond, size_t{rest} * kTargetRecordSize, file.dat);
    count = kTargetsInDatFile;
  }
  WriteDataFile(file, ".DAT", section, &count, records, size_t{count} * kTargetRecordSize,
                file.dat);
}

void UnpackSection(ResultFile& file, const Section& section) {
  RunState& run = file.run;
  file.reader.SeekTo(file.sections[section.pointer]);
  uint16_t count = 0;
  uint32_t size;
  if (section.item != nullptr) {
    uint8_t word[2];
    if (!file.reader.ReadExactly(word, sizeof word)) return;
    // A negative count has no meaning: the file is faulty.
    if (GetS16(word) < 0) {
      file.status.Note(UnpackFailure::kFaultyResultFile);
      return;
    }
    count = GetU16(word);
    if (section.countAlways || run.settings.extendedStatus) {
      file.notify({UnpackNotice::kRecordCount, count, section.item});
    }
    size = count * section.recordSize;
  } else {
    int64_t room = file.sections[kGenPointer] - file.sections[kShipPositionsPointer];
    size = room >= kLongShipPositions ? kLongShipPositions : kShortShipPositions;
  }
  if (size > kLargestSection) return file.status.Note(UnpackFailure::kSectionTooLarge);
  // The section's block is taken from the heap even where the records are
  // then used in place, in the result file held in memory, so that a short
  // heap ends the run as it always does.
  HeapBlock buffer(run.host.heap, size);
  if (!buffer.Ok()) return file.status.Note(UnpackFailure::kNoMemoryForSection);
  const uint8_t* records = file.reader.View(size);
  if (records == nullptr) {
    if (!file.reader.ReadExactly(buffer.data(), size)) return;
    records = buffer.data();
  }
  if (section.checksummed) {
    RecordSums sums;
    uint32_t recordSum = SumRecords(records, count, section.recordSize, sums);
    if (!ChecksumAccepted(file, section, recordSum)) return;
    EnterChecksums(file, section, count, records, recordSum, sums);
  }
  if (section.pointer == kTargetsPointer) {
    WriteTargets(file, section, count, records);
  } else if (section.item == nullptr) {
    WriteDataFile(file, ".DAT", section, nullptr, records, size, file.dat);
  } else {
    WriteDataFile(file, ".DAT", section, &count, records, size, file.dat);
  }
  if (section.checksummed) {
    WriteDataFile(file, ".DIS", section, &count, records, size, file.dis);
  }
}

}  // namespace

void UnpackMainSections(ResultFile& file) {
  for (const Section* section : {&kShips, &kPlanets, &kStarbases}) {
    UnpackSection(file, *section);
    if (file.status.Faulty()) return;
  }
  DeleteFile(file.run, file.FileName("TARGET", ".EXT"));
  for (const Section* section : {&kTargets, &kShipPositions, &kCombat}) {
    UnpackSection(file, *section);
    if (file.status.Faulty()) return;
  }
}

}  // namespace qv::unpacker
