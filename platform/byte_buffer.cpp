/*
 * Grows a buffer by moving its used bytes into a larger, uncleared block, and keeps buffers given
 * back so that a later taker gets their room without their contents.
 */
#include "platform/byte_buffer.h"

#include <algorithm>
#include <cstring>

namespace qv {

void ByteBuffer::Reserve(size_t capacity) {
  if (capacity <= capacity_) return;
  auto bytes = std::make_unique_for_overwrite<uint8_t[]>(capacity);
  if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
  bytes_ = std::move(bytes);
  capacity_ = capacity;
}

ByteBuffer BufferPool::Take() {
  if (spare_.empty()) return {};
  auto roomiest = std::max_element(spare_.begin(), spare_.end(), [](const auto& a, const auto& b) {
    return a.capacity() < b.capacity();
  });
  ByteBuffer buffer = std::move(*roomiest);
  // The move left this entry without room, so it must not stay among the spares.
  spare_.erase(roomiest);
  return buffer;
}

void BufferPool::Give(ByteBuffer buffer) {
  buffer.Clear();
  spare_.push_back(std::move(buffer));
}

}  // namespace qv
