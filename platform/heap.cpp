#include "platform/heap.h"

#include <algorithm>
#include <cstdlib>

#include "platform/process.h"

namespace qv {

Heap::~Heap() {
  for (void*& first : kept_) {
    while (first != nullptr) {
      void* next = NextKept(first);
      std::free(first);
      first = next;
    }
  }
}

void* Heap::AllocateFromHost(size_t size) {
  // Room for the link when the block is kept after its Free.
  void* block = std::malloc(std::max(size, sizeof(void*)));
  if (block == nullptr) return nullptr;
  used_ += static_cast<int64_t>(size);
  return block;
}

void* Heap::AllocateOrHalt(size_t size) {
  void* block = Allocate(size);
  if (block == nullptr) HaltWithRunTimeError(kRunTimeHeapOverflow);
  return block;
}

void Heap::FreeToHost(void* block, size_t size) {
  std::free(block);
  used_ -= static_cast<int64_t>(size);
}

}  // namespace qv
