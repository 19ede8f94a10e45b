// Memory for whole files and for the bytes a file collects before they are
// written: QVSPLIT's result file read at once and its data files, the pending
// bytes of a write-behind file. A run can keep the blocks it has used and hand
// them out again, so that it touches fresh memory once rather than for every
// file.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace qv {

// A growable block of bytes whose new room is not cleared: it is filled by a
// read or a copy right after it is made.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  ByteBuffer(ByteBuffer&& other) noexcept { *this = std::move(other); }
  ByteBuffer& operator=(ByteBuffer&& other) noexcept {
    bytes_ = std::move(other.bytes_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
  }

  uint8_t* data() { return bytes_.get(); }
  const uint8_t* data() const { return bytes_.get(); }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }

  // Keeps the first bytes up to the new size; bytes beyond the old size have
  // no defined value until written. Room grows to a power of two: a result
  // file a little larger than the last one still fits, and the pages beyond
  // what is written are never touched.
  void Resize(size_t size) {
    if (size > capacity_) Reserve(std::bit_ceil(size));
    size_ = size;
  }
  // Makes room for at least `capacity` bytes at once, so that growing into it
  // later copies nothing.
  void Reserve(size_t capacity);
  void Clear() { size_ = 0; }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

class BufferPool {
 public:
  // An empty buffer, with the room of one given back before when there is one:
  // the roomiest, so that the result file of the next player, which is read
  // first, finds the room the last one had.
  ByteBuffer Take();
  void Give(ByteBuffer buffer);

 private:
  std::vector<ByteBuffer> spare_;
};

}  // namespace qv
