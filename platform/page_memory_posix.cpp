#include <sys/mman.h>

#include "platform/page_memory.h"

namespace qv {

PageMemory::PageMemory(size_t size, bool largePages) : size_(size) {
  if (size == 0) return;
  // Address space only: the pages come at their first touch, and the memory
  // is not counted against the host's until then.
  void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (pages == MAP_FAILED) return;
  data_ = static_cast<uint8_t*>(pages);
#ifdef MADV_HUGEPAGE
  if (largePages) madvise(pages, size, MADV_HUGEPAGE);  // a hint; without it the pages are small
#else
  (void)largePages;
#endif
}

void PageMemory::Release() {
  if (data_ != nullptr) munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace qv
