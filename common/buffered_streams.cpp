#include "common/buffered_streams.h"

#include <algorithm>
#include <cstring>

namespace qv {

// Writing behind.

namespace {

// Room for two blocks at once: growing into it step by step would copy the
// bytes held at each step.
ByteBuffer RoomForTwoBlocks() {
  ByteBuffer bytes;
  bytes.Reserve(2 * WriteBehindStream::kBlockSize);
  return bytes;
}

}  // namespace

WriteBehindStream::WriteBehindStream(FileSystem& files, FileSystem::Handle handle)
    : file_(files, kBlockSize, kBlockSize, RoomForTwoBlocks()) {
  file_.Start(handle);
}

uint16_t WriteBehindStream::Write(const void* buffer, uint16_t count) {
  if (Status != kStreamOk) return 0;
  if (count == 0) Truncate();  // not provided: the abstract-call failure
  bool ok = file_.WriteAt(position_, buffer, count);
  position_ += count;
  TakeFailure();
  return ok ? count : 0;
}

void WriteBehindStream::Flush() {
  file_.Flush();
  TakeFailure();
}

void WriteBehindStream::TakeFailure() {
  if (file_.Ok() || Status != kStreamOk) return;
  auto info = static_cast<int16_t>(file_.failureCode());
  Error(file_.failure() == WriteBehindFile::Failure::kSeek ? kStreamSeekError : kStreamWriteError,
        info);
}

void WriteBehindStream::Seek(int32_t position) {
  if (Status != kStreamOk) return;
  position_ = std::max(position, 0);
}

int32_t WriteBehindStream::GetPos() { return Status == kStreamOk ? position_ : -1; }

// Reading ahead.

uint16_t ReadAheadStream::Read(void* buffer, uint16_t count) {
  if (Status != kStreamOk || count == 0) return 0;
  if (count >= kBlockSize) return ReadDirect(buffer, count);
  auto* bytes = static_cast<uint8_t*>(buffer);
  // Most reads lie within the block the last one used.
  if (lastUsed_ != nullptr && position_ >= lastUsed_->start &&
      position_ + int64_t{count} <= lastUsed_->start + static_cast<int64_t>(lastUsed_->size)) {
    const uint8_t* from = lastUsed_->data + (position_ - lastUsed_->start);
    if (count == 1) {
      *bytes = *from;  // a length byte or a flag: no call for it
    } else {
      std::memcpy(bytes, from, count);
    }
    position_ += count;
    return count;
  }
  size_t done = 0;
  while (done < count) {
    int64_t at = int64_t{position_} + static_cast<int64_t>(done);
    const Block* block = BlockAt(at - at % kBlockSize);
    if (block == nullptr) return 0;
    auto offset = static_cast<size_t>(at - block->start);
    if (offset >= block->size) break;  // the end of the file
    size_t n = std::min<size_t>(count - done, block->size - offset);
    std::memcpy(bytes + done, block->data + offset, n);
    done += n;
  }
  position_ += static_cast<int32_t>(done);
  return static_cast<uint16_t>(done);
}

const ReadAheadStream::Block* ReadAheadStream::BlockAt(int64_t start) {
  ++uses_;
  Block* oldest = &blocks_[0];
  for (Block& block : std::span(blocks_).first(blockCount_)) {
    if (block.start == start) {
      block.lastUse = uses_;
      lastUsed_ = &block;
      return &block;
    }
    if (block.lastUse < oldest->lastUse) oldest = &block;
  }
  Block& block = *oldest;
  lastUsed_ = nullptr;
  block.start = -1;
  // Only this stream's error state counts; one the source kept from before
  // is no longer of interest.
  source_->ClearError();
  // Reading on from where the last read ended needs no seek.
  if (sourcePosition_ != start) source_->Seek(static_cast<int32_t>(start));
  sourcePosition_ = start;
  // A source that holds its bytes in memory lends them; no copy is made.
  std::span<const uint8_t> held = source_->Held();
  if (!held.empty()) {
    block.data = held.data();
    block.size = std::min(held.size(), static_cast<size_t>(kBlockSize));
  } else {
    if (!block.bytes)
      block.bytes = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(kBlockSize));
    block.data = block.bytes.get();
    block.size = source_->Read(block.bytes.get(), static_cast<uint16_t>(kBlockSize));
    sourcePosition_ += static_cast<int64_t>(block.size);
  }
  if (TakeSourceError()) return nullptr;
  block.start = start;
  block.lastUse = uses_;
  lastUsed_ = &block;
  return &block;
}

uint16_t ReadAheadStream::ReadDirect(void* buffer, uint16_t count) {
  source_->ClearError();
  if (sourcePosition_ != position_) source_->Seek(position_);
  uint16_t done = source_->Read(buffer, count);
  sourcePosition_ = int64_t{position_} + done;
  if (TakeSourceError()) return 0;
  position_ += done;
  return done;
}

bool ReadAheadStream::TakeSourceError() {
  if (source_->Status == kStreamOk) return false;
  sourcePosition_ = -1;  // not known after a failure
  if (sourceFailure_ == 0) sourceFailure_ = source_->ErrorInfo;
  Error(source_->Status, source_->ErrorInfo);
  return true;
}

int32_t ReadAheadStream::GetPos() {
  return Status == kStreamOk || positionInError_ == PositionInError::kPosition ? position_ : -1;
}

}  // namespace qv
