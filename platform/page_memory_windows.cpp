#include <windows.h>

#include "platform/page_memory.h"

namespace qv {

// Large pages need a privilege that programs do not have: the pages are small.
PageMemory::PageMemory(size_t size, bool) : size_(size) {
  if (size == 0) return;
  data_ =
      static_cast<uint8_t*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

void PageMemory::Release() {
  if (data_ != nullptr) VirtualFree(data_, 0, MEM_RELEASE);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace qv
