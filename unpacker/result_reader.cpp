/*
 * Serves a result file's bytes from a buffer filled once at construction, or from the handle if
 * that fails; the choice then stays fixed. In memory the read place is `position_`, otherwise the
 * handle's own position. A failed seek blocks reads until a later SeekTo succeeds. The buffer is
 * borrowed from the run's pool, so the run must outlive the reader.
 */
#include "unpacker/result_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/dos_error.h"

namespace qv::unpacker {

ResultReader::ResultReader(RunState& run, UnpackStatus& status, FileSystem::Handle handle,
                           int64_t wholeFileLimit)
    : run_(run), status_(status), handle_(handle) {
  bytes_ = run.buffers.Take();
  inMemory_ = LoadWholeFile(wholeFileLimit);
}

bool ResultReader::LoadWholeFile(int64_t limit) {
  FileSystem& files = run_.host.files;
  int64_t size = 0, start = 0;
  // Seeking to the end only measures the file; the seek back must run even when this one fails, so
  // it is tested first below.
  bool sized = files.Seek(handle_, 0, SeekOrigin::kEnd, size) == kDosOk;
  // Otherwise the file is read piece by piece from the start.
  if (files.Seek(handle_, 0, SeekOrigin::kStart, start) != kDosOk || !sized || size > limit) {
    return false;
  }
  bytes_.Resize(static_cast<size_t>(size));
  size_t done = 0;
  if (size > 0 && ReadFully(files, handle_, bytes_.data(), bytes_.size(), done) != kDosOk) {
    return false;
  }
  bytes_.Resize(done);  // a file cut meanwhile ends where its bytes end
  return true;
}

void ResultReader::SeekTo(int64_t offset) {
  seekFailed_ = offset < 0;
  if (seekFailed_) return;
  if (inMemory_) {
    position_ = offset;
    return;
  }
  int64_t position = 0;
  seekFailed_ = run_.host.files.Seek(handle_, offset, SeekOrigin::kStart, position) != kDosOk;
}

bool ResultReader::ReadExactly(void* buffer, size_t count) {
  // A count of 0 succeeds even after a failed seek, as 0 bytes are wanted and 0 arrive.
  if (ReadSome(buffer, count) == count) return true;
  status_.Note(UnpackFailure::kFaultyResultFile);
  return false;
}

size_t ResultReader::ReadSome(void* buffer, size_t count) {
  if (seekFailed_ || count == 0) return 0;
  return inMemory_ ? ReadFromMemory(buffer, count) : ReadFromFile(buffer, count);
}

const uint8_t* ResultReader::View(size_t count) {
  // On null the position stays put, so ReadExactly can follow: with 10 bytes held, position 8 and
  // count 4, 12 > 10 gives null.
  if (!inMemory_ || seekFailed_ || position_ < 0 ||
      static_cast<uint64_t>(position_) + count > bytes_.size()) {
    return nullptr;
  }
  const uint8_t* bytes = bytes_.data() + position_;
  position_ += static_cast<int64_t>(count);
  return bytes;
}

size_t ResultReader::ReadFromMemory(void* buffer, size_t count) {
  auto size = static_cast<int64_t>(bytes_.size());
  // SeekTo accepts offsets past the end; without this test the subtraction below would go negative
  // and wrap to a huge size.
  if (position_ >= size) return 0;
  size_t done = std::min(count, static_cast<size_t>(size - position_));
  std::memcpy(buffer, bytes_.data() + position_, done);
  position_ += static_cast<int64_t>(done);
  return done;
}

size_t ResultReader::ReadFromFile(void* buffer, size_t count) {
  size_t done = 0;
  // A read the disk refuses is an error even where a short read is not.
  if (ReadFully(run_.host.files, handle_, buffer, count, done) != kDosOk) {
    status_.Note(UnpackFailure::kFaultyResultFile);
    return 0;
  }
  return done;
}

}  // namespace qv::unpacker
