#include "platform/heap.h"

#include <cstdlib>

#include "platform/process.h"

namespace qv {

void* Heap::Allocate(size_t size) {
  if (static_cast<int64_t>(size) > LargestFreeBlock()) return nullptr;
  void* block = std::malloc(size == 0 ? 1 : size);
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
  std::free(block);
  used_ -= static_cast<int64_t>(size);
}

}  // namespace qv
