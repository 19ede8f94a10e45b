// Zero-filled memory taken from the host in whole pages, for the regions of
// the extended-memory driver. The host makes each page at its first touch,
// so pages never touched cost nothing; asked for large pages, it makes them
// in large pages where it can (2 MB on Linux), so that a program that loads
// megabytes of starcharts takes a few page faults, not one for every 4 KB.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

class PageMemory {
 public:
  PageMemory() = default;
  // `size` zero bytes; Data() is null when the host has no room for them
  // (or when size is 0).
  explicit PageMemory(size_t size, bool largePages = false);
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
