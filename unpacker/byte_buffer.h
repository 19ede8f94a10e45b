// Memory for whole files: the result file read at once and the data files
// collected before they are written. A run keeps the blocks it has used and
// hands them out again, so that it touches fresh memory once rather than for
// every file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace qv::unpacker {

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
  // no defined value until written.
  void Resize(size_t size);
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

}  // namespace qv::unpacker
