// Zero-filled memory taken from the host in whole pages, for the large blocks
// of the extended-memory driver. Where the host can, it maps and clears all
// the pages in one call rather than at one page fault each on first touch,
// which costs less when a program loads megabytes of starcharts into them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

class PageMemory {
 public:
  PageMemory() = default;
  // `size` zero bytes; Data() is null when the host has no memory for them
  // (or when size is 0).
  explicit PageMemory(size_t size);
  ~PageMemory();
  PageMemory(PageMemory&& other) noexcept;
  PageMemory& operator=(PageMemory&& other) noexcept;
  PageMemory(const PageMemory&) = delete;
  PageMemory& operator=(const PageMemory&) = delete;

  uint8_t* Data() const { return data_; }
  size_t Size() const { return data_ != nullptr ? size_ : 0; }

 private:
  void Release();

  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace qv
