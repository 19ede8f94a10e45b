// The client's help resource files: a header, resource data and a directory of
// (id, position, size) entries. A ResourceFile is a read-only stream over the
// resource selected by id; files link into a chain in which a file that lacks
// an id hands the lookup to the next one. Also the validity test that a file
// must pass before it is registered as an additional resource file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/stream.h"
#include "platform/heap.h"

namespace qv::glossary {

// Header layout.
inline constexpr uint16_t kResourceSignature = 0x5A52;  // "RZ"
inline constexpr uint16_t kResourceHeaderSize = 8;
inline constexpr size_t kResourceSignatureOffset = 0;
inline constexpr size_t kResourceDirectoryOffset = 2;
inline constexpr size_t kResourceCountOffset = 6;

// Directory entry layout.
inline constexpr uint16_t kResourceEntrySize = 10;
inline constexpr size_t kEntryIdOffset = 0;
inline constexpr size_t kEntryPositionOffset = 2;
inline constexpr size_t kEntrySizeOffset = 6;

// The most entries a resource file may have. The reader holds no larger
// directory either, so a directory always fits one block of the heap.
inline constexpr uint16_t kMaxResourceEntries = 6000;

struct ResourceEntry {
  uint16_t id = 0;
  uint32_t position = 0;
  uint32_t size = 0;
};

// The validity test: `header` holds the `headerRead` bytes (up to 8) read from
// the start of a file of `fileSize` bytes.
bool IsValidResourceFile(const uint8_t* header, uint16_t headerRead, int64_t fileSize);

class ResourceFile : public Stream {
 public:
  // Takes the stream, freshly opened at position 0, and reads its directory.
  // A file too short for its header gives an empty directory. Null (the
  // stream destroyed) when the directory does not fit in memory, has more
  // than kMaxResourceEntries entries, or the disk refused a read of the
  // header or the directory.
  static std::unique_ptr<ResourceFile> Init(Heap& heap, std::unique_ptr<Stream> stream);
  ~ResourceFile() override;  // destroys the rest of the chain, then the stream

  // Passed to the stream of the selected resource; not clipped at its end.
  uint16_t Read(void* buffer, uint16_t count) override;
  // Relative to the start of the selected resource.
  void Seek(int32_t position) override;
  int32_t GetPos() override;
  int32_t GetSize() override;  // of the selected resource
  // What the stream of the selected resource holds in memory from the
  // position on; not clipped at the resource's end.
  std::span<const uint8_t> Held() override { return current->Held(); }

  // Selects the resource `id` of the first file of the chain, from this one
  // on, that holds it (within a file the first entry with the id), and
  // positions at its first byte. False when no file holds it. Takes the same
  // time however many entries the directories have.
  bool Select(uint16_t id);
  // Attaches `other` (and its chain) behind the last file of this chain.
  void AppendNext(std::unique_ptr<ResourceFile> other);

  uint16_t EntryCount() const { return count; }
  ResourceEntry Entry(uint16_t index) const;
  // The size of the selected resource as the directory gives it.
  uint32_t SelectedSize() const { return size; }
  // The DOS code of a read the disk refused in the file that holds the
  // selected resource (its stream then reads nothing more); 0 when there was
  // none, also after a read that only reached past the end of the file.
  int16_t ReadFailure() const;

 private:
  ResourceFile(Heap& heap, std::unique_ptr<Stream> stream);
  void IndexDirectory();
  // The index of the first entry with `id`, or `count` when there is none.
  uint16_t FirstEntryOf(uint16_t id) const;
  // The slot of firstById_ that holds `id`, or the free one it would take.
  size_t SlotOf(uint16_t id) const;

  Heap& heap_;
  std::unique_ptr<ResourceFile> next;
  std::unique_ptr<Stream> stream;
  Stream* current = nullptr;
  uint32_t base = 0;
  uint32_t size = 0;
  uint16_t count = 0;
  uint8_t* directory = nullptr;  // count entries of kResourceEntrySize bytes
  // The first entry of each id, found by the id's hash: each slot holds an
  // entry index + 1, or 0 when free; a look-up goes from the id's slot on to
  // the first free one. Building it takes one pass over the directory, and
  // a look-up a probe or two, with none of the unforeseeable branches of a
  // sort and a binary search.
  std::vector<uint16_t> firstById_;
};

}  // namespace qv::glossary
