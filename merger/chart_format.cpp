/*
 * Opens, reads and writes the parts of a starcharts file: the 16-byte header, the two name lists
 * and the framed records. Opening and reading give back a ChartResult for the caller to act on;
 * the writers return nothing. WriteHeaderAndNames comes first, on a stream at position 0, since it
 * seeks back there to complete the header, and the records follow from where it leaves the stream.
 */
#include "merger/chart_format.h"

#include <cstring>
#include <string>

#include "platform/dos_error.h"
#include "platform/little_endian.h"

namespace qv::merger {
namespace {

bool IsMagic(const uint8_t* bytes) { return std::memcmp(bytes, kChartMagic, kMagicSize) == 0; }

// The 8 bytes of the magic and the four 16-bit fields at 8, 10, 12 and 14 fill all 16 bytes, so
// nothing uninitialized from the caller's array gets written.
void EncodeHeader(uint8_t (&header)[kHeaderSize], int16_t stamp, uint16_t firstRecord,
                  uint16_t planetNames, uint16_t shipNames) {
  std::memcpy(header, kChartMagic, kMagicSize);
  PutU16(header + kHeaderStampOffset, static_cast<uint16_t>(stamp));
  PutU16(header + kHeaderFirstRecordOffset, firstRecord);
  PutU16(header + kHeaderPlanetNamesOffset, planetNames);
  PutU16(header + kHeaderShipNamesOffset, shipNames);
}

// A record of up to this many bytes, header included, goes to the stream in
// one write: most planet, ship and property records are so written with one
// call instead of two to six.
constexpr size_t kRecordInOneWrite = 2048;

// The 6 bytes of a record header at `header`.
void EncodeRecordHeader(uint8_t* header, int16_t kind, int32_t size) {
  PutU16(header, static_cast<uint16_t>(kind));
  // The size counts the body alone, without these 6 bytes: WalkRecords adds both to reach the next
  // record.
  PutU32(header + kRecordSizeOffset, static_cast<uint32_t>(size));
}

void WritePacked(Stream& stream, const PackedStringList& list) {
  if (list.UsedBytes() > 0)
    stream.WriteBlock(list.Bytes(), static_cast<uint16_t>(list.UsedBytes()));
}

}  // namespace

OpenedChart OpenChartFile(FileSystem& files, const Text& name) {
  auto file = std::make_unique<DosFileStream>(files, name, DosFileStream::kOpenRead);
  if (file->Status != kStreamOk) {
    bool noHandle = file->ErrorInfo == kDosTooManyOpenFiles;
    return {nullptr, 0, {noHandle ? ChartStatus::kOutOfHandles : ChartStatus::kCantOpen, 0}};
  }
  int32_t size = file->GetSize();
  uint8_t magic[kMagicSize];
  file->ReadBlock(magic, kMagicSize);
  file->Seek(0);
  // A failed read, as in a file shorter than the magic, gives the same status as a wrong magic.
  if (file->Status != kStreamOk || !IsMagic(magic))
    return {nullptr, 0, {ChartStatus::kBadFormat, 0}};
  return {std::move(file), size, {}};
}

ChartResult ReadHeader(Stream& stream, ChartHeader& header) {
  uint8_t bytes[kHeaderSize];
  stream.Seek(0);
  stream.ReadBlock(bytes, kHeaderSize);
  if (!IsMagic(bytes)) return {ChartStatus::kMagicGone, 0};
  header = {GetS16(bytes + kHeaderStampOffset), GetU16(bytes + kHeaderFirstRecordOffset),
            GetS16(bytes + kHeaderPlanetNamesOffset), GetS16(bytes + kHeaderShipNamesOffset)};
  return {};
}

ChartResult ReadPropertyRecord(Stream& stream, ValueSet& values) {
  uint8_t fixed[kPropertyFixedSize];
  std::span<const uint8_t> held = stream.Held();  // in place where the stream holds it
  if (held.size() >= kPropertyFixedSize) {
    std::memcpy(fixed, held.data(), kPropertyFixedSize);
    // Held only shows the bytes, so the seek steps past them. Both branches thus end behind the id
    // and the count, where values.Read starts and which is the position given for a refused
    // record.
    stream.Seek(stream.GetPos() + static_cast<int32_t>(kPropertyFixedSize));
  } else {
    stream.ReadBlock(fixed, kPropertyFixedSize);
  }
  int16_t id = GetS16(fixed + kPropertyIdOffset);
  int16_t count = GetS16(fixed + kPropertyCountOffset);
  // Tested before values.Read, so a negative or too large count never reaches it.
  if (!PropertyRecordInRange(id, count)) {
    return {ChartStatus::kBadPropertyRecord, stream.GetPos()};
  }
  if (!values.Read(stream, count)) return {ChartStatus::kOutOfMemory, stream.GetPos()};
  return {};
}

void WriteHeaderAndNames(Stream& stream, int16_t stamp, const PackedStringList& planetNames,
                         const PackedStringList& shipNames) {
  uint8_t header[kHeaderSize];
  // The first record's position is known only once the names are written; until then this header
  // just takes up its 16 bytes.
  EncodeHeader(header, stamp, 0, planetNames.Count(), shipNames.Count());
  stream.WriteBlock(header, kHeaderSize);
  WritePacked(stream, planetNames);
  WritePacked(stream, shipNames);
  int32_t first = stream.GetPos();
  // Names that end at position 65552 give 16 in this field.
  EncodeHeader(header, stamp, static_cast<uint16_t>(first), planetNames.Count(), shipNames.Count());
  stream.Seek(0);
  stream.WriteBlock(header, kHeaderSize);
  // The header field holds the low 16 bits; the records go behind the names
  // even when the names take more than 64 KB.
  stream.Seek(first);
}

void WriteRecordHeader(Stream& stream, int16_t kind, int32_t size) {
  uint8_t header[kRecordHeaderSize];
  EncodeRecordHeader(header, kind, size);
  stream.WriteBlock(header, kRecordHeaderSize);
}

void WriteRecord(Stream& stream, int16_t kind, const uint8_t* body, size_t size) {
  uint8_t record[kRecordInOneWrite];
  // The largest body that fits is 2048 - 6 = 2042 bytes; an autobuild body of 6000 takes the two
  // writes below.
  if (kRecordHeaderSize + size <= sizeof record) {
    EncodeRecordHeader(record, kind, static_cast<int32_t>(size));
    std::memcpy(record + kRecordHeaderSize, body, size);
    stream.WriteBlock(record, static_cast<uint16_t>(kRecordHeaderSize + size));
    return;
  }
  WriteRecordHeader(stream, kind, static_cast<int32_t>(size));
  stream.WriteBlock(body, static_cast<uint16_t>(size));
}

void WritePropertyRecord(Stream& stream, int16_t kind, int16_t id, const ValueSet& values) {
  uint32_t used = values.UsedCount();
  if (used == 0) return;
  size_t size = kPropertyFixedSize + values.WrittenSize(used);
  uint8_t record[kRecordInOneWrite];
  uint8_t* fixed = record + kRecordHeaderSize;
  // Both branches begin with the header, id and count, so these are encoded before the choice. The
  // long one writes just these 10 bytes from the buffer and leaves the slots to the set.
  EncodeRecordHeader(record, kind, static_cast<int32_t>(size));
  PutU16(fixed + kPropertyIdOffset, static_cast<uint16_t>(id));
  PutU16(fixed + kPropertyCountOffset, static_cast<uint16_t>(used));
  if (kRecordHeaderSize + size <= sizeof record) {
    values.CopySlotsTo(fixed + kPropertyFixedSize, used);
    stream.WriteBlock(record, static_cast<uint16_t>(kRecordHeaderSize + size));
    return;
  }
  stream.WriteBlock(record, static_cast<uint16_t>(kRecordHeaderSize + kPropertyFixedSize));
  values.WriteSlots(stream, used);
}

}  // namespace qv::merger
