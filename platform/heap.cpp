#include "platform/heap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/process.h"

namespace qv {
namespace {

// A sanitizer build hands every block back to the host, so that a use after
// Free is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeepBlocks = false;
#else
constexpr bool kKeepBlocks = true;
#endif
#else
constexpr bool kKeepBlocks = true;
#endif

void* NextKept(void* block) {
  void* next = nullptr;
  std::memcpy(&next, block, sizeof next);
  return next;
}

}  // namespace

Heap::~Heap() {
  for (void*& first : kept_) {
    while (first != nullptr) {
      void* next = NextKept(first);
      std::free(first);
      first = next;
    }
  }
}

void* Heap::Allocate(size_t size) {
  if (static_cast<int64_t>(size) > LargestFreeBlock()) return nullptr;
  void* block = nullptr;
  if (kKeepBlocks && size <= kLargestKeptBlock && kept_[size] != nullptr) {
    block = kept_[size];
    kept_[size] = NextKept(block);
  } else {
    // Room for the link when the block is kept after its Free.
    block = std::malloc(std::max(size, sizeof(void*)));
  }
  if (block == nullptr) return nullptr;
  used_ += static_cast<int64_t>(size);
  return block;
}

void* Heap::AllocateOrHalt(size_t size) {
  void* block = Allocate(size);
  if (block == nullptr) HaltWithRunTimeError(kRunTimeHeapOverflow);
  return block;
}

void Heap::Free(void* block, size_t size) {
  if (block == nullptr) return;
  if (kKeepBlocks && size <= kLargestKeptBlock) {
    std::memcpy(block, &kept_[size], sizeof(void*));
    kept_[size] = block;
  } else {
    std::free(block);
  }
  used_ -= static_cast<int64_t>(size);
}

}  // namespace qv
