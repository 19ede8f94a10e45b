/*
 * Keeps one contiguous run of unwritten bytes and the last known position of the handle, so that a
 * seek is made only where the file does not already stand. Start must supply a handle before other
 * calls. ReadAt goes through Flush and so sees bytes still held. Refusals are recorded by Fail,
 * after which Flush drops bytes instead of writing them.
 */
#include "platform/write_behind_file.h"

#include <algorithm>

namespace qv {

void WriteBehindFile::Start(FileSystem::Handle handle) {
  handle_ = handle;
  pending_.Clear();
  pendingStart_ = filePosition_ = 0;
  failure_ = Failure::kNone;
  failureCode_ = 0;
}

bool WriteBehindFile::Fail(Failure failure, int code) {
  failure_ = failure;
  failureCode_ = code;
  return false;
}

bool WriteBehindFile::SeekTo(int64_t offset) {
  if (filePosition_ == offset) return true;
  int64_t position = 0;
  int code = files_.Seek(handle_, offset, SeekOrigin::kStart, position);
  if (code != kDosOk) return Fail(Failure::kSeek, code);
  filePosition_ = offset;
  return true;
}

bool WriteBehindFile::Flush() {
  if (pending_.empty() || !Ok()) {
    pending_.Clear();
    return Ok();
  }
  if (SeekTo(pendingStart_)) {
    for (size_t done = 0; done < pending_.size();) {
      size_t count = std::min(pending_.size() - done, largestWrite_);
      size_t written = 0;
      int code = files_.Write(handle_, pending_.data() + done, count, written);
      done += written;
      filePosition_ = pendingStart_ + static_cast<int64_t>(done);
      // A short write with code 0 must end the loop too, since a full disk that takes nothing
      // would otherwise keep it running forever.
      if (code != kDosOk || written != count) {
        Fail(Failure::kWrite, code);
        break;
      }
    }
  }
  pendingStart_ = PendingEnd();
  pending_.Clear();
  return Ok();
}

size_t WriteBehindFile::ReadAt(int64_t offset, void* data, size_t size) {
  if (!Flush()) return 0;
  // Unknown until both the seek and the read have succeeded.
  filePosition_ = -1;
  int64_t position = 0;
  size_t done = 0;
  if (int code = files_.Seek(handle_, offset, SeekOrigin::kStart, position); code != kDosOk) {
    Fail(Failure::kSeek, code);
    return 0;
  }
  if (int code = ReadFully(files_, handle_, data, size, done); code != kDosOk) {
    Fail(Failure::kRead, code);
    return 0;
  }
  filePosition_ = offset + static_cast<int64_t>(done);
  return done;
}

}  // namespace qv
