#include "unpacker/byte_buffer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qv::unpacker {

void ByteBuffer::Resize(size_t size) {
  if (size > capacity_) {
    // A power of two: a result file a little larger than the last one still
    // fits, and the pages beyond what is written are never touched.
    size_t capacity = std::bit_ceil(size);
    auto bytes = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
    capacity_ = capacity;
  }
  size_ = size;
}

ByteBuffer BufferPool::Take() {
  if (spare_.empty()) return {};
  auto roomiest = std::max_element(spare_.begin(), spare_.end(), [](const auto& a, const auto& b) {
    return a.capacity() < b.capacity();
  });
  ByteBuffer buffer = std::move(*roomiest);
  spare_.erase(roomiest);
  return buffer;
}

void BufferPool::Give(ByteBuffer buffer) {
  buffer.Clear();
  spare_.push_back(std::move(buffer));
}

}  // namespace qv::unpacker
