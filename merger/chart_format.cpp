#include "merger/chart_format.h"

#include <cstring>
#include <string>

#include "platform/dos_error.h"
#include "platform/little_endian.h"

namespace qv::merger {
namespace {

constexpr std::string_view kBadFormatExplanation =
    "This file is not a Trevic 1.0.8 starcharts file. If it's from an\r\n"
    "older Trevic version, load it into Trevic once to convert it to the\r\n"
    "new format.";

constexpr std::string_view kOutOfHandles =
    "Out of file handles. Make more file handles available by setting\r\n"
    "`FILES=30' in CONFIG.SYS, or install an XMS driver so QVFUSE can\r\n"
    "use that.";

bool IsMagic(const uint8_t* bytes) { return std::memcmp(bytes, kChartMagic, kMagicSize) == 0; }

void EncodeHeader(uint8_t (&header)[kHeaderSize], int16_t stamp, uint16_t firstRecord,
                  uint16_t planetNames, uint16_t shipNames) {
  std::memcpy(header, kChartMagic, kMagicSize);
  PutU16(header + kHeaderStampOffset, static_cast<uint16_t>(stamp));
  PutU16(header + kHeaderFirstRecordOffset, firstRecord);
  PutU16(header + kHeaderPlanetNamesOffset, planetNames);
  PutU16(header + kHeaderShipNamesOffset, shipNames);
}

void WritePacked(Stream& stream, const PackedStringList& list) {
  if (list.UsedBytes() > 0)
    stream.WriteBlock(list.Bytes(), static_cast<uint16_t>(list.UsedBytes()));
}

}  // namespace

std::string CantRead(const Text& name) { return "Can't read `" + name.str() + "'."; }

OpenedChart OpenChartFile(RunState& state, const Text& name) {
  auto file = std::make_unique<DosFileStream>(state.host.files, name, DosFileStream::kOpenRead);
  if (file->Status != kStreamOk) {
    if (file->ErrorInfo == kDosTooManyOpenFiles) state.FatalError(kOutOfHandles);
    state.FatalError("Can't open `" + state.settings.Shown(name).str() + "'.");
  }
  int32_t size = file->GetSize();
  uint8_t magic[kMagicSize];
  file->ReadBlock(magic, kMagicSize);
  file->Seek(0);
  if (file->Status != kStreamOk || !IsMagic(magic)) {
    state.FatalError("Bad file format: " + state.settings.Shown(name).str() +
                     std::string(kMessageLineBreak) + std::string(kBadFormatExplanation));
  }
  return {std::move(file), size};
}

ChartHeader ReadHeader(RunState& state, Stream& stream) {
  uint8_t header[kHeaderSize];
  stream.Seek(0);
  stream.ReadBlock(header, kHeaderSize);
  if (!IsMagic(header)) state.FatalError("can't happen: bad magic");
  return {GetS16(header + kHeaderStampOffset), GetS16(header + kHeaderPlanetNamesOffset),
          GetS16(header + kHeaderShipNamesOffset)};
}

void ReadPropertyRecord(RunState& state, Stream& stream, ValueSet& values) {
  uint8_t fixed[kPropertyFixedSize];
  std::span<const uint8_t> held = stream.Held();  // in place where the stream holds it
  if (held.size() >= kPropertyFixedSize) {
    std::memcpy(fixed, held.data(), kPropertyFixedSize);
    stream.Seek(stream.GetPos() + static_cast<int32_t>(kPropertyFixedSize));
  } else {
    stream.ReadBlock(fixed, kPropertyFixedSize);
  }
  int16_t id = GetS16(fixed + kPropertyIdOffset);
  int16_t count = GetS16(fixed + kPropertyCountOffset);
  if (id <= 0 || id > kLargestPropertyId || count < 0 || count > ValueSet::kLargestMadeCount) {
    state.FatalError("Invalid object property record in starcharts file");
  }
  if (!values.Read(stream, count)) state.FatalError("Out of memory");
}

void WriteHeaderAndNames(Stream& stream, int16_t stamp, const PackedStringList& planetNames,
                         const PackedStringList& shipNames) {
  uint8_t header[kHeaderSize];
  EncodeHeader(header, stamp, 0, planetNames.Count(), shipNames.Count());
  stream.WriteBlock(header, kHeaderSize);
  WritePacked(stream, planetNames);
  WritePacked(stream, shipNames);
  int32_t first = stream.GetPos();
  EncodeHeader(header, stamp, static_cast<uint16_t>(first), planetNames.Count(), shipNames.Count());
  stream.Seek(0);
  stream.WriteBlock(header, kHeaderSize);
  // The header field holds the low 16 bits; the records go behind the names
  // even when the names take more than 64 KB.
  stream.Seek(first);
}

void WriteRecordHeader(Stream& stream, int16_t kind, int32_t size) {
  uint8_t header[kRecordHeaderSize];
  PutU16(header, static_cast<uint16_t>(kind));
  PutU32(header + kRecordSizeOffset, static_cast<uint32_t>(size));
  stream.WriteBlock(header, kRecordHeaderSize);
}

void WriteRecord(Stream& stream, int16_t kind, const uint8_t* body, size_t size) {
  WriteRecordHeader(stream, kind, static_cast<int32_t>(size));
  stream.WriteBlock(body, static_cast<uint16_t>(size));
}

void WritePropertyRecord(Stream& stream, int16_t kind, int16_t id, const ValueSet& values) {
  uint32_t used = values.UsedCount();
  if (used == 0) return;
  CountingStream counter;
  counter.Position = static_cast<int32_t>(kPropertyFixedSize);
  values.WriteSlots(counter, used);
  WriteRecordHeader(stream, kind, counter.Position);
  uint8_t fixed[kPropertyFixedSize];
  PutU16(fixed + kPropertyIdOffset, static_cast<uint16_t>(id));
  PutU16(fixed + kPropertyCountOffset, static_cast<uint16_t>(used));
  stream.WriteBlock(fixed, kPropertyFixedSize);
  values.WriteSlots(stream, used);
}

}  // namespace qv::merger
