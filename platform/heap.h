// The heap as the programs see it: blocks with a failure result and a query of
// the largest free block. A limit (which tests can lower) stands in for the
// memory a DOS program had, so the "memory is short" paths can be exercised.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Whether the heap keeps freed small blocks for reuse; fixed at build time.
// A build that checks memory accesses (AddressSanitizer) turns it off: every
// block then comes from the host allocator and goes back to it at its Free,
// exactly as large as asked, so the allocator knows each block's true bounds
// and lifetime.
#ifndef QV_HEAP_KEEPS_BLOCKS
#if defined(__SANITIZE_ADDRESS__)
#define QV_HEAP_KEEPS_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_HEAP_KEEPS_BLOCKS 0
#endif
#endif
#endif
#ifndef QV_HEAP_KEEPS_BLOCKS
#define QV_HEAP_KEEPS_BLOCKS 1
#endif

namespace qv {

class Heap {
 public:
  static constexpr int64_t kDefaultLimit = 64 * 1024 * 1024;
  // Freed blocks up to this size are kept, one list per size, and given out
  // again for the same size: the programs free and take small blocks (texts,
  // value slots) by the ten thousand. The accounting does not see the lists.
  static constexpr size_t kLargestKeptBlock = 1024;

  Heap() = default;
  ~Heap();
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  // A block of `size` bytes (contents undefined), or null when the limit or
  // the host's memory does not allow it.
  void* Allocate(size_t size) {
    if (static_cast<int64_t>(size) > LargestFreeBlock()) return nullptr;
    if (kKeepBlocks && size <= kLargestKeptBlock && kept_[size] != nullptr) {
      void* block = kept_[size];
      kept_[size] = NextKept(block);
      used_ += static_cast<int64_t>(size);
      return block;
    }
    return AllocateFromHost(size);
  }
  // A block of `size` bytes, or the run-time error 203 (the run ends).
  void* AllocateOrHalt(size_t size);
  // Releases a block that Allocate gave, with the size it was asked for.
  void Free(void* block, size_t size) {
    if (block == nullptr) return;
    if (kKeepBlocks && size <= kLargestKeptBlock) {
      std::memcpy(block, &kept_[size], sizeof(void*));
      kept_[size] = block;
      used_ -= static_cast<int64_t>(size);
      return;
    }
    FreeToHost(block, size);
  }

  // Counts `size` bytes as taken without giving a block, for bytes that a
  // program keeps where they already lie (in a stream's memory) in place of
  // a copy in a block: the accounting stays the copy's. False, with nothing
  // counted, where Allocate of that size would give null.
  bool Charge(size_t size) {
    if (static_cast<int64_t>(size) > LargestFreeBlock()) return false;
    used_ += static_cast<int64_t>(size);
    return true;
  }
  // Gives back what Charge counted.
  void Discharge(size_t size) { used_ -= static_cast<int64_t>(size); }

  // The largest block that Allocate would give now.
  int64_t LargestFreeBlock() const { return limit_ - used_; }
  int64_t Used() const { return used_; }
  void SetLimit(int64_t bytes) { limit_ = bytes; }

 private:
  static constexpr bool kKeepBlocks = QV_HEAP_KEEPS_BLOCKS;

  static void* NextKept(void* block) {
    void* next = nullptr;
    std::memcpy(&next, block, sizeof next);
    return next;
  }
  void* AllocateFromHost(size_t size);
  void FreeToHost(void* block, size_t size);

  int64_t limit_ = kDefaultLimit;
  int64_t used_ = 0;
  // The first kept block of each size; each holds the next one's address.
  std::array<void*, kLargestKeptBlock + 1> kept_{};
};

// A block from the heap, given back when the object goes. Ok() tells whether
// the heap had room for it.
class HeapBlock {
 public:
  HeapBlock(Heap& heap, size_t size)
      : heap_(heap), size_(size), data_(static_cast<uint8_t*>(heap.Allocate(size))) {}
  ~HeapBlock() { heap_.Free(data_, size_); }
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;

  bool Ok() const { return data_ != nullptr; }
  uint8_t* data() { return data_; }
  size_t size() const { return size_; }

 private:
  Heap& heap_;
  size_t size_;
  uint8_t* data_;
};

}  // namespace qv
