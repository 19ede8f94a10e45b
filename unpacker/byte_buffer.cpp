#include "unpacker/byte_buffer.h"

#include <algorithm>
#include <cstring>

namespace qv {

void ByteBuffer::Resize(size_t size) {
  if (size > capacity_) {
    size_t capacity = std::max(size, 2 * capacity_);
    auto bytes = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
    capacity_ = capacity;
  }
  size_ = size;
}

ByteBuffer BufferPool::Take() {
  if (spare_.empty()) return {};
  ByteBuffer buffer = std::move(spare_.back());
  spare_.pop_back();
  return buffer;
}

void BufferPool::Give(ByteBuffer buffer) {
  buffer.Clear();
  spare_.push_back(std::move(buffer));
}

}  // namespace qv
