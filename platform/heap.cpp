#include "platform/heap.h"

#include <algorithm>
#include <cstdlib>

#include "platform/halt.h"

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
  // A kept block holds the link to the next one after its Free; a block that
  // is not kept takes exactly its size.
  void* block = std::malloc(kKeepBlocks ? std::max(size, sizeof(void*)) : size);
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
