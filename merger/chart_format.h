// The starcharts file: a 16-byte header, the planet and ship property names,
// then framed records up to the end of the file. Here are its layout, the
// field-group tables that cut planet and ship data into fields, and the
// reading and writing operations the merge and the driver call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>

#include "common/stream.h"
#include "common/text.h"
#include "merger/values.h"
#include "platform/file_system.h"
#include "platform/little_endian.h"

namespace qv::merger {

inline constexpr uint8_t kChartMagic[8] = {'Q', 'V', 'c', 'h', 'a', 'r', 't', 0x1A};
inline constexpr size_t kMagicSize = sizeof kChartMagic;

inline constexpr size_t kHeaderSize = 16;
inline constexpr size_t kHeaderStampOffset = 8;
inline constexpr size_t kHeaderFirstRecordOffset = 10;
inline constexpr size_t kHeaderPlanetNamesOffset = 12;
inline constexpr size_t kHeaderShipNamesOffset = 14;

inline constexpr size_t kRecordHeaderSize = 6;
inline constexpr size_t kRecordSizeOffset = 2;

inline constexpr int16_t kEndRecord = 0;
inline constexpr int16_t kPlanetRecord = 1;
inline constexpr int16_t kShipRecord = 2;
inline constexpr int16_t kAutobuildRecord = 6;
inline constexpr int16_t kShipPropertyRecord = 7;
inline constexpr int16_t kPlanetPropertyRecord = 8;

inline constexpr int kPlanetCount = 500;
inline constexpr int kShipCount = 999;
inline constexpr size_t kAutobuildEntrySize = 12;
inline constexpr size_t kAutobuildBodySize = kAutobuildEntrySize * kPlanetCount;
static_assert(kAutobuildBodySize == 6000);

// Object property record body: id, slot count, then the slots and strings.
inline constexpr size_t kPropertyIdOffset = 0;
inline constexpr size_t kPropertyCountOffset = 2;
inline constexpr size_t kPropertyFixedSize = 4;
inline constexpr int16_t kLargestPropertyId = 999;

// Whether an object property record's id and slot count are ones it may hold.
constexpr bool PropertyRecordInRange(int16_t id, int16_t count) {
  return id > 0 && id <= kLargestPropertyId && count >= 0 && count <= ValueSet::kLargestMadeCount;
}

// One field of planet or ship data: a run of bytes with its field group
// (1..4 have a stamp behind the data; 0 has none).
struct FieldEntry {
  uint8_t offset;
  uint8_t size;
  uint8_t group;
};

inline constexpr FieldEntry kPlanetFields[] = {
    {0, 2, 2},  {2, 2, 0},  {4, 3, 0},  {7, 2, 2},  {9, 2, 2},  {11, 2, 2}, {13, 4, 1}, {17, 4, 1},
    {21, 4, 1}, {25, 4, 1}, {29, 4, 2}, {33, 4, 4}, {37, 4, 4}, {41, 4, 1}, {45, 4, 1}, {49, 4, 1},
    {53, 4, 1}, {57, 2, 1}, {59, 2, 1}, {61, 2, 1}, {63, 2, 1}, {65, 2, 0}, {67, 2, 0}, {69, 2, 0},
    {71, 2, 0}, {73, 2, 3}, {75, 4, 3}, {79, 2, 3}, {81, 2, 0}, {83, 2, 0},
};

inline constexpr FieldEntry kShipFields[] = {
    {0, 4, 0},  {4, 3, 2},  {7, 10, 0},  {17, 2, 0},  {19, 2, 0},  {21, 2, 1}, {23, 2, 1},
    {25, 2, 1}, {27, 2, 1}, {29, 2, 1},  {31, 2, 1},  {33, 2, 2},  {35, 2, 2}, {37, 2, 2},
    {39, 2, 1}, {41, 2, 1}, {43, 2, 2},  {45, 20, 0}, {65, 2, 1},  {67, 2, 1}, {69, 2, 1},
    {71, 2, 1}, {73, 2, 1}, {75, 28, 0}, {103, 2, 1}, {105, 2, 1},
};

// How planet and ship records are cut into fields and stamped.
struct ObjectLayout {
  const FieldEntry* fields;
  size_t fieldCount;
  size_t dataSize;  // the stamps follow the data
  int stampCount;
  size_t idOffset;
  constexpr size_t BodySize() const { return dataSize + 2 * static_cast<size_t>(stampCount); }
  constexpr size_t StampOffset(int group) const {
    return dataSize + 2 * static_cast<size_t>(group - 1);
  }
};

// 85 bytes of data, 4 stamps: 93 bytes.
// The planet id is the int16 at offset 2.
inline constexpr ObjectLayout kPlanetLayout{kPlanetFields, std::size(kPlanetFields), 85, 4, 2};
// 107 bytes of data, 2 stamps: 111 bytes; the ship id is the int16 at offset 0.
inline constexpr ObjectLayout kShipLayout{kShipFields, std::size(kShipFields), 107, 2, 0};

constexpr bool Covers(const ObjectLayout& layout) {
  size_t next = 0;
  for (size_t i = 0; i < layout.fieldCount; ++i) {
    if (layout.fields[i].offset != next || layout.fields[i].group > layout.stampCount) return false;
    next += layout.fields[i].size;
  }
  return next == layout.dataSize;
}
static_assert(Covers(kPlanetLayout) && Covers(kShipLayout),
              "the fields cover the data, one after the other, in groups that have stamps");

// What went wrong in reading a starcharts file; the driver turns it into
// its message.
enum class ChartStatus : uint8_t {
  kOk,
  kCantOpen,           // the file cannot be opened
  kOutOfHandles,       // nor for want of a DOS file handle
  kBadFormat,          // it does not begin with the magic
  kMagicGone,          // the magic, tested at the opening, is no longer there
  kCantRead,           // the disk refused a read
  kBadPropertyRecord,  // an object property record's id or slot count is out of range
  kOutOfMemory,        // an object property record's values do not fit in memory
};

// A reader's result: the status and the file position where the reading
// stopped because of it.
struct ChartResult {
  ChartStatus status = ChartStatus::kOk;
  int32_t position = 0;
  bool Ok() const { return status == ChartStatus::kOk; }
};

struct ChartHeader {
  int16_t stamp = 0;
  uint16_t firstRecord = 0;  // not used by the reading: the records follow the names
  int16_t planetNames = 0;
  int16_t shipNames = 0;
};

struct OpenedChart {
  std::unique_ptr<Stream> stream;  // none unless the result is Ok
  int32_t size = 0;
  ChartResult result;
};

// Opens a starcharts file for reading and tests its magic; the stream is left
// at the start.
OpenedChart OpenChartFile(FileSystem& files, const Text& name);

// Reads the 16-byte header from position 0 into `header`; kMagicGone where
// it lacks the magic.
ChartResult ReadHeader(Stream& stream, ChartHeader& header);

// How a walk of the records ended.
enum class WalkEnd : uint8_t {
  kFileEnd,    // the last record reaches the end of the file, or past it
  kEndRecord,  // a record of kind 0 (or a header cut by the file's end, read as zeros)
  kStopped,    // the visitor answered false
};
struct WalkResult {
  WalkEnd end;
  int64_t position;  // of the record header where the walk ended, or behind the last record
};

// Walks the records from `start` up to a record of kind 0 or the file's end.
// `visit` (kind, declared size, body position, held) is called for each
// record; `held` are the bytes from the body on that the stream holds in
// memory (none, or fewer than the body, where it holds none or the body runs
// past them). The walk ends early when it answers false. `Input` is a Stream;
// one of a final class is walked without a call for each record.
template <typename Input, typename Visit>
WalkResult WalkRecords(Input& stream, int32_t start, int32_t fileSize, Visit&& visit) {
  int64_t position = start;
  for (;;) {
    stream.Seek(static_cast<int32_t>(position));
    // Most headers lie in what the stream holds: they are taken in place.
    std::span<const uint8_t> held = stream.Held();
    uint8_t read[kRecordHeaderSize];
    const uint8_t* header = read;
    if (held.size() >= kRecordHeaderSize) {
      header = held.data();
      held = held.subspan(kRecordHeaderSize);
    } else {
      stream.ReadBlock(read, kRecordHeaderSize);
      held = stream.Held();
    }
    int16_t kind = GetS16(header);
    int32_t size = GetS32(header + kRecordSizeOffset);
    if (kind == kEndRecord) {
      stream.ClearError();
      return {WalkEnd::kEndRecord, position};
    }
    auto body = static_cast<int32_t>(position + static_cast<int64_t>(kRecordHeaderSize));
    if (!visit(kind, size, body, held)) return {WalkEnd::kStopped, position};
    position += static_cast<int64_t>(kRecordHeaderSize) + size;
    if (position >= fileSize) return {WalkEnd::kFileEnd, position};
  }
}

// Reads the object property record at the stream's position into `values`:
// kBadPropertyRecord for an id or slot count out of range, kOutOfMemory.
ChartResult ReadPropertyRecord(Stream& stream, ValueSet& values);

// Writes the header and both name lists; leaves the stream at the first record.
void WriteHeaderAndNames(Stream& stream, int16_t stamp, const PackedStringList& planetNames,
                         const PackedStringList& shipNames);
void WriteRecordHeader(Stream& stream, int16_t kind, int32_t size);
void WriteRecord(Stream& stream, int16_t kind, const uint8_t* body, size_t size);
// Writes nothing when the set has no used slots.
void WritePropertyRecord(Stream& stream, int16_t kind, int16_t id, const ValueSet& values);

}  // namespace qv::merger
