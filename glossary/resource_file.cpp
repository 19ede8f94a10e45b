#include "glossary/resource_file.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "platform/little_endian.h"

namespace qv::glossary {

bool IsValidResourceFile(const uint8_t* header, uint16_t headerRead, int64_t fileSize) {
  if (headerRead < kResourceHeaderSize) return false;
  // Signed, so an offset with the top bit set turns negative and fails the lower bound. The sums
  // are 64-bit and cannot wrap: 6000 entries at offset 11 need 60011 bytes.
  int64_t directoryOffset = GetS32(header + kResourceDirectoryOffset);
  int64_t count = GetU16(header + kResourceCountOffset);
  return GetU16(header + kResourceSignatureOffset) == kResourceSignature &&
         directoryOffset >= kResourceHeaderSize && count <= kMaxResourceEntries &&
         directoryOffset <= fileSize && directoryOffset + count * kResourceEntrySize <= fileSize;
}

ResourceFile::ResourceFile(Heap& heap, std::unique_ptr<Stream> stream)
    : heap_(heap), stream(std::move(stream)) {}

std::unique_ptr<ResourceFile> ResourceFile::Init(Heap& heap, std::unique_ptr<Stream> stream) {
  uint8_t header[kResourceHeaderSize];
  stream->ReadBlock(header, kResourceHeaderSize);  // all zero when cut short
  uint16_t count = GetU16(header + kResourceCountOffset);
  // Only directories that the registrar would accept are held; this also
  // keeps the directory within one heap block and one read.
  size_t bytes = size_t{count} * kResourceEntrySize;
  if (count > kMaxResourceEntries || heap.LargestFreeBlock() < static_cast<int64_t>(bytes)) {
    return nullptr;  // the stream goes with the argument
  }
  std::unique_ptr<ResourceFile> file(new ResourceFile(heap, std::move(stream)));
  file->count = count;
  if (count > 0) {
    file->directory = static_cast<uint8_t*>(heap.Allocate(bytes));
    if (file->directory == nullptr) return nullptr;
    // ReadBlock fills the whole directory: with zeros when it is cut short.
    file->stream->Seek(GetS32(header + kResourceDirectoryOffset));
    file->stream->ReadBlock(file->directory, static_cast<uint16_t>(bytes));
  }
  file->current = file->stream.get();
  if (file->ReadFailure() != 0) return nullptr;
  file->IndexDirectory();
  return file;
}

int16_t ResourceFile::ReadFailure() const {
  if (current != stream.get()) return next->ReadFailure();
  return stream->Status != kStreamOk ? stream->ErrorInfo : 0;
}

void ResourceFile::IndexDirectory() {
  if (count == 0) return;
  // At most half the slots taken, so a look-up rarely probes more than two.
  firstById_.assign(std::bit_ceil(2 * size_t{count}), 0);
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t id = Entry(i).id;
    size_t slot = SlotOf(id);
    if (firstById_[slot] == 0) firstById_[slot] = static_cast<uint16_t>(i + 1);
  }
}

size_t ResourceFile::SlotOf(uint16_t id) const {
  // Fibonacci hashing, the top bits of the product: page numbers in a row
  // land far apart.
  const size_t mask = firstById_.size() - 1;
  size_t slot = uint32_t{id} * 0x9E3779B1u >> (32 - std::countr_zero(firstById_.size()));
  while (firstById_[slot] != 0 && Entry(firstById_[slot] - 1).id != id) slot = (slot + 1) & mask;
  return slot;
}

uint16_t ResourceFile::FirstEntryOf(uint16_t id) const {
  if (firstById_.empty()) return count;
  uint16_t first = firstById_[SlotOf(id)];
  return first == 0 ? count : static_cast<uint16_t>(first - 1);
}

ResourceFile::~ResourceFile() {
  next.reset();
  if (directory != nullptr) heap_.Free(directory, size_t{count} * kResourceEntrySize);
  stream.reset();
}

ResourceEntry ResourceFile::Entry(uint16_t index) const {
  const uint8_t* entry = directory + size_t{index} * kResourceEntrySize;
  return {GetU16(entry + kEntryIdOffset), GetU32(entry + kEntryPositionOffset),
          GetU32(entry + kEntrySizeOffset)};
}

uint16_t ResourceFile::Read(void* buffer, uint16_t count) { return current->Read(buffer, count); }

void ResourceFile::Seek(int32_t position) {
  // Positions beyond what a seek can name stay at the farthest one, where
  // reads find nothing, rather than wrapping round to the file's start.
  uint64_t target = uint64_t{base} + static_cast<uint64_t>(std::max(position, 0));
  constexpr uint64_t kFarthest = std::numeric_limits<int32_t>::max();
  current->Seek(static_cast<int32_t>(std::min(target, kFarthest)));
}

int32_t ResourceFile::GetPos() {
  return static_cast<int32_t>(static_cast<uint32_t>(current->GetPos()) - base);
}

int32_t ResourceFile::GetSize() { return static_cast<int32_t>(size); }

// A failed lookup leaves base and size at 0 but current unchanged, so callers must check the
// result before reading.
bool ResourceFile::Select(uint16_t id) {
  base = 0;
  size = 0;
  uint16_t first = FirstEntryOf(id);
  bool found = first < count;
  if (found) {
    ResourceEntry entry = Entry(first);
    base = entry.position;
    size = entry.size;
    current = stream.get();
  } else if (next != nullptr && next->Select(id)) {
    current = next.get();
    base = 0;
    size = next->SelectedSize();
    found = true;
  }
  if (found) Seek(0);
  return found;
}

void ResourceFile::AppendNext(std::unique_ptr<ResourceFile> other) {
  ResourceFile* last = this;
  while (last->next != nullptr) last = last->next.get();
  last->next = std::move(other);
}

}  // namespace qv::glossary
