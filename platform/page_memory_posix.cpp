#include <sys/mman.h>

#include "platform/page_memory.h"

namespace qv {
namespace {

#ifdef MAP_POPULATE
constexpr int kMapAllPages = MAP_POPULATE;
#else
constexpr int kMapAllPages = 0;
#endif

}  // namespace

PageMemory::PageMemory(size_t size) : size_(size) {
  if (size == 0) return;
  void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | kMapAllPages, -1, 0);
  if (pages != MAP_FAILED) data_ = static_cast<uint8_t*>(pages);
}

void PageMemory::Release() {
  if (data_ != nullptr) munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace qv
