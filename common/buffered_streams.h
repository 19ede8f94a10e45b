// Streams that gather many small reads and writes (of fields, records and
// pages) into few large ones. A DOS file stream itself stays one DOS call per
// Read or Write; these decide how much each call moves.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "common/stream.h"
#include "platform/file_system.h"
#include "platform/write_behind_file.h"

namespace qv {

// A stream over a file that collects what is written and hands it to the file
// in blocks of kBlockSize, by the rules of WriteBehindFile: when a write does
// not continue or overwrite the bytes held, when a block is full, and on
// Flush. A failure of the file shows as this stream's error (a refused seek
// 3, a refused or short write 5, with the DOS code) after the Flush that met
// it, so a caller flushes before it looks at Status for the last time. Read,
// Truncate and GetSize are not provided, nor the write of nothing that would
// cut the file. The handle belongs to the caller.
class WriteBehindStream : public Stream {
 public:
  static constexpr size_t kBlockSize = 32768;

  WriteBehindStream(FileSystem& files, FileSystem::Handle handle);

  uint16_t Write(const void* buffer, uint16_t count) override;
  void Seek(int32_t position) override;  // negative is 0
  int32_t GetPos() override;             // -1 in the error state

  void Flush();

 private:
  // Makes the file's failure this stream's error.
  void TakeFailure();

  WriteBehindFile file_;
  int32_t position_ = 0;
};

// Reads its source through a few cached blocks of the file, so that reading
// field by field, and going back and forth between nearby records, costs one
// DOS read per block. A read of a block or more goes to the source directly.
// A source that holds its bytes in memory (an extended memory stream) lends
// them: its blocks are read in place, without a copy.
// It answers as a DOS file stream does: a read at the end of the file comes
// up short, a failed read or seek of the source is this stream's error (with
// its code), the error state is sticky and GetPos answers -1 in it. Over a
// source that answers its position in the error state (an extended memory
// stream), GetPos does so too. Write, Truncate and GetSize are not provided.
class ReadAheadStream final : public Stream {
 public:
  static constexpr int32_t kBlockSize = 16384;  // below 65536, as a read's count
  static constexpr size_t kBlockCount = 4;

  enum class PositionInError { kMinusOne, kPosition };

  // `blockCount` (1 to kBlockCount) blocks are kept: a reader that reads its
  // file front to back needs one, and takes the memory of one.
  explicit ReadAheadStream(std::unique_ptr<Stream> source,
                           PositionInError positionInError = PositionInError::kMinusOne,
                           size_t blockCount = kBlockCount)
      : source_(std::move(source)),
        positionInError_(positionInError),
        blockCount_(std::clamp<size_t>(blockCount, 1, kBlockCount)) {}

  uint16_t Read(void* buffer, uint16_t count) override;
  // Seek and Held are inline: a reader that knows the stream's class (the
  // merge of starcharts files) calls them for every record without a call.
  void Seek(int32_t position) override {  // negative is 0
    if (Status == kStreamOk) position_ = std::max(position, 0);
  }
  int32_t GetPos() override;
  // The rest of the block the last read used, when the position lies in it.
  std::span<const uint8_t> Held() override {
    if (Status != kStreamOk || lastUsed_ == nullptr || position_ < lastUsed_->start) return {};
    auto offset = static_cast<size_t>(position_ - lastUsed_->start);
    if (offset >= lastUsed_->size) return {};
    return {lastUsed_->data + offset, lastUsed_->size - offset};
  }
  // The DOS code of the first read or seek the source's file refused, kept
  // through ClearError (a reader that clears errors after reading past the
  // end still learns that data were lost); 0 when there was none.
  int16_t SourceFailure() const { return sourceFailure_; }

 private:
  struct Block {
    int64_t start = -1;  // -1: holds nothing
    size_t size = 0;     // less than the block size only at the end of the file
    uint64_t lastUse = 0;
    const uint8_t* data = nullptr;  // `bytes`, or what the source lends
    std::unique_ptr<uint8_t[]> bytes;
  };

  // The block that starts at `start`, read when not held; null on a failure.
  const Block* BlockAt(int64_t start);
  uint16_t ReadDirect(void* buffer, uint16_t count);
  // Makes the source's failure this stream's error; true when there was one.
  bool TakeSourceError();

  std::unique_ptr<Stream> source_;
  PositionInError positionInError_;
  size_t blockCount_;
  std::array<Block, kBlockCount> blocks_;  // the first blockCount_ of them
  const Block* lastUsed_ = nullptr;
  uint64_t uses_ = 0;
  int32_t position_ = 0;
  int64_t sourcePosition_ = -1;  // the source's position where known, else -1
  int16_t sourceFailure_ = 0;
};

}  // namespace qv
