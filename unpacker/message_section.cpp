#include "unpacker/message_section.h"

#include <algorithm>

#include "platform/little_endian.h"
#include "unpacker/output_file.h"

namespace qv::unpacker {
namespace {

constexpr size_t kIndexEntrySize = 6;
constexpr size_t kLengthOffset = 4;  // in an index entry
// The index is handled in parts of at most this many entries, each within one
// heap block of less than 64 kB, so any count of messages can be unpacked.
constexpr size_t kIndexPartEntries = 65535 / kIndexEntrySize;
constexpr int64_t kLargestPosition = 0xFFFFFFFF;

struct MessageIndex {
  ResultFile& file;
  OutputFile& out;
  int64_t indexOffset;  // in the result file
  uint16_t count;
  HeapBlock& part;
};

// Reads entries [first, first + n) of the index and lowers every position by 1,
// making it the file offset of the text.
bool ReadIndexPart(MessageIndex& index, size_t first, size_t n) {
  index.file.reader.SeekTo(index.indexOffset + static_cast<int64_t>(first * kIndexEntrySize));
  if (!index.file.reader.ReadExactly(index.part.data(), n * kIndexEntrySize)) return false;
  for (size_t i = 0; i < n; ++i) {
    uint8_t* entry = index.part.data() + i * kIndexEntrySize;
    PutU32(entry, GetU32(entry) - 1);
  }
  return true;
}

int64_t MdataOffsetOf(size_t entry) { return 2 + static_cast<int64_t>(entry * kIndexEntrySize); }

// Copies the texts of the entries in the index part to the end of MDATAn.DAT,
// putting their new positions into the entries. `length` is the file's length.
bool CopyTexts(MessageIndex& index, size_t n, int64_t& length) {
  RunState& run = index.file.run;
  for (size_t i = 0; i < n; ++i) {
    uint8_t* entry = index.part.data() + i * kIndexEntrySize;
    int64_t position = length + 1;
    if (position > kLargestPosition) {  // texts listed over and over: no valid index
      index.file.status.Note(UnpackFailure::kFaultyResultFile);
      return false;
    }
    uint16_t size = GetU16(entry + kLengthOffset);
    HeapBlock text(run.host.heap, size);
    if (!text.Ok()) {
      index.file.status.Note(UnpackFailure::kNoMemoryForText);
      return false;
    }
    // The lowered position, taken back to the pointer it came from.
    int64_t offset = static_cast<int64_t>(static_cast<uint32_t>(GetU32(entry) + 1)) - 1;
    index.file.reader.SeekTo(offset);
    if (!index.file.reader.ReadExactly(text.data(), size)) return false;
    index.out.WriteAt(length, text.data(), size);
    length += size;
    PutU32(entry, static_cast<uint32_t>(position));
  }
  return true;
}

bool CopyMessages(MessageIndex& index) {
  size_t count = index.count;
  // Reserve the index's place in MDATAn.DAT; it is written again below.
  for (size_t first = 0; first < count; first += kIndexPartEntries) {
    size_t n = std::min(kIndexPartEntries, count - first);
    if (!ReadIndexPart(index, first, n)) return false;
    index.out.WriteAt(MdataOffsetOf(first), index.part.data(), n * kIndexEntrySize);
  }
  int64_t length = MdataOffsetOf(count);
  for (size_t first = 0; first < count; first += kIndexPartEntries) {
    size_t n = std::min(kIndexPartEntries, count - first);
    if (!ReadIndexPart(index, first, n)) return false;
    if (!CopyTexts(index, n, length)) return false;
    index.out.WriteAt(MdataOffsetOf(first), index.part.data(), n * kIndexEntrySize);
  }
  return true;
}

void WriteEmptyMessageFile(ResultFile& file) {
  const Settings& settings = file.run.settings;
  OutputFile out(file.run, file.status, file.PathOf(settings.EmptyMessageFileBase(), ".DAT"));
  if (out.CreateOrReport()) {
    uint8_t zero[2] = {0, 0};
    out.Write(zero, sizeof zero);
    out.Close();
  }
  DeleteFile(file.run, file.FileName(settings.OtherMessageFileBase(), ".DAT"));
}

}  // namespace

void UnpackMessages(ResultFile& file) {
  RunState& run = file.run;
  file.reader.SeekTo(file.sections[kMessagesPointer]);
  uint8_t word[2];
  if (!file.reader.ReadExactly(word, sizeof word)) return;
  uint16_t count = GetU16(word);
  file.notify({UnpackNotice::kMessageCount, count});

  OutputFile out(run, file.status, file.PathOf("MDATA", ".DAT"));
  out.CreateOrReport();
  out.Write(word, sizeof word);
  if (count != 0) {
    HeapBlock part(run.host.heap, std::min<size_t>(count, kIndexPartEntries) * kIndexEntrySize);
    if (!part.Ok()) return file.status.Note(UnpackFailure::kNoMemoryForIndex);
    MessageIndex index{file, out, file.sections[kMessagesPointer] + 2, count, part};
    if (!CopyMessages(index)) return;
  }
  out.Close();
  WriteEmptyMessageFile(file);
}

}  // namespace qv::unpacker
