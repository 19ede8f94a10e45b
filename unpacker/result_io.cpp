/*
 * Moves bytes out of the result file and into the data files through buffers borrowed from the run
 * and given back at the end. A reader serves every request either from a copy of the whole file or
 * from the disk, as settled once at construction. A writer has to be created or opened first; it
 * gathers neighbouring writes into one block, puts that block in its place when needed, and gives
 * its verdict on closing. Shortages and failed writes are noted in the shared run state, which the
 * caller examines after each player.
 */
#include "unpacker/result_io.h"

#include <algorithm>
#include <cstring>

#include "platform/dos_error.h"

namespace qv::unpacker {

ResultReader::ResultReader(RunState& run, FileSystem::Handle handle, int64_t wholeFileLimit)
    : run_(run), handle_(handle) {
  bytes_ = run.buffers.Take();
  inMemory_ = LoadWholeFile(wholeFileLimit);
}

bool ResultReader::LoadWholeFile(int64_t limit) {
  FileSystem& files = run_.host.files;
  int64_t size = 0, start = 0;
  // The result is kept rather than acted on at once, because the seek back to the start must
  // happen even when the size is unknown.
  bool sized = files.Seek(handle_, 0, SeekOrigin::kEnd, size) == kDosOk;
  // Otherwise the file is read piece by piece from the start.
  if (files.Seek(handle_, 0, SeekOrigin::kStart, start) != kDosOk || !sized || size > limit) {
    return false;
  }
  bytes_.Resize(static_cast<size_t>(size));
  size_t done = 0;
  // After a failed read the handle may stand anywhere, so reading by pieces relies on a SeekTo
  // first, as UnpackResultFile does.
  if (size > 0 && files.Read(handle_, bytes_.data(), bytes_.size(), done) != kDosOk) return false;
  bytes_.Resize(done);  // a file cut meanwhile ends where its bytes end
  return true;
}

void ResultReader::SeekTo(int64_t offset) {
  // The mark lasts until the next SeekTo; until then reads return 0 bytes. An offset past the end
  // is accepted here and comes up short in the read.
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
  if (ReadSome(buffer, count) == count) return true;
  run_.resultError = true;
  return false;
}

size_t ResultReader::ReadSome(void* buffer, size_t count) {
  if (seekFailed_ || count == 0) return 0;
  return inMemory_ ? ReadFromMemory(buffer, count) : ReadFromFile(buffer, count);
}

size_t ResultReader::ReadFromMemory(void* buffer, size_t count) {
  auto size = static_cast<int64_t>(bytes_.size());
  // Keeps the subtraction below from going negative. With 10 bytes held and position 8, a request
  // for 4 gets 2, and the next one gets 0.
  if (position_ >= size) return 0;
  size_t done = std::min(count, static_cast<size_t>(size - position_));
  std::memcpy(buffer, bytes_.data() + position_, done);
  position_ += static_cast<int64_t>(done);
  return done;
}

size_t ResultReader::ReadFromFile(void* buffer, size_t count) {
  size_t done = 0;
  if (run_.host.files.Read(handle_, buffer, count, done) != kDosOk) return 0;
  return done;
}

OutputFile::~OutputFile() {
  // Reached still open only without a Close: the bytes are written but not synced.
  if (open_) {
    Flush();
    run_.host.files.Close(handle_);
  }
  run_.buffers.Give(std::move(pending_));
}

bool OutputFile::Opened(bool ok) {
  open_ = ok;
  failed_ = !ok;
  pending_.Clear();
  // A fresh handle stands at byte 0, so a first block starting there needs no seek.
  pendingStart_ = nextWrite_ = filePosition_ = 0;
  return ok;
}

bool OutputFile::Create() { return Opened(run_.host.files.Create(path_, handle_) == kDosOk); }

bool OutputFile::OpenExisting() {
  return Opened(run_.host.files.Open(path_, OpenAccess::kReadWrite, handle_) == kDosOk);
}

bool OutputFile::CreateOrReport() {
  if (Create()) return true;
  // Opened has already set the failure mark, so Fail would not note the file any more.
  if (report_) run_.NoteUnwritten(path_);
  return false;
}

void OutputFile::Fail() {
  if (!failed_ && report_) run_.NoteUnwritten(path_);
  failed_ = true;
}

bool OutputFile::Write(const void* data, size_t size) { return WriteAt(nextWrite_, data, size); }

// The block held must stay without gaps. With bytes 100 to 109 held, a write at 105 or 110 joins
// them, while one at 111 or 99 flushes them first.
bool OutputFile::WriteAt(int64_t offset, const void* data, size_t size) {
  if (!Ok()) return false;
  if (offset < 0) {
    Fail();  // no seek goes there
    return false;
  }
  auto pendingEnd = pendingStart_ + static_cast<int64_t>(pending_.size());
  if (pending_.empty()) {
    pendingStart_ = offset;
  } else if (offset < pendingStart_ || offset > pendingEnd) {
    if (!Flush()) return false;
    pendingStart_ = offset;
  }
  nextWrite_ = offset + static_cast<int64_t>(size);
  if (size == 0) return true;  // a write of 0 bytes would cut the file
  auto at = static_cast<size_t>(offset - pendingStart_);
  // Only ever grows the block, so overwriting its middle keeps the bytes after it.
  if (pending_.size() < at + size) pending_.Resize(at + size);
  std::memcpy(pending_.data() + at, data, size);
  if (pending_.size() >= kFlushSize) Flush();
  return Ok();
}

bool OutputFile::Flush() {
  if (pending_.empty() || !Ok()) {
    pending_.Clear();
    return Ok();
  }
  FileSystem& files = run_.host.files;
  int64_t position = 0;
  size_t done = 0;
  if (filePosition_ != pendingStart_ &&
      files.Seek(handle_, pendingStart_, SeekOrigin::kStart, position) != kDosOk) {
    Fail();
  } else if (files.Write(handle_, pending_.data(), pending_.size(), done) != kDosOk ||
             done != pending_.size()) {
    Fail();
  }
  filePosition_ = pendingStart_ + static_cast<int64_t>(done);
  pendingStart_ += static_cast<int64_t>(pending_.size());
  pending_.Clear();
  return Ok();
}

size_t OutputFile::ReadAt(int64_t offset, void* data, size_t size) {
  if (!Flush()) return 0;
  int64_t position = 0;
  size_t done = 0;
  // Unknown until the read succeeds, so that after a failure the next flush seeks. nextWrite_ is
  // untouched: Write goes on where it was.
  filePosition_ = -1;
  if (run_.host.files.Seek(handle_, offset, SeekOrigin::kStart, position) != kDosOk) return 0;
  if (run_.host.files.Read(handle_, data, size, done) != kDosOk) return 0;
  filePosition_ = offset + static_cast<int64_t>(done);
  return done;
}

bool OutputFile::Close() {
  if (!open_) return false;
  Flush();
  // The sync needs the open handle, so it comes before the close.
  if (!failed_ && run_.settings.eraseResultFiles && run_.host.files.Sync(handle_) != kDosOk) {
    Fail();
  }
  if (run_.host.files.Close(handle_) != kDosOk) Fail();
  open_ = false;
  return !failed_;
}

void DeleteFile(RunState& run, std::string_view fileName) {
  run.host.files.Delete(run.PathOf(fileName));
}

uint32_t ByteSum(const uint8_t* data, size_t size) {
  uint32_t sum = 0;
  for (size_t i = 0; i < size; ++i) sum += data[i];
  return sum;
}

// Pads to four places: 7 becomes three spaces and the digit; 12345 stays whole.
std::string RightAligned4(long long value) {
  std::string digits = std::to_string(value);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), ' ');
  return digits;
}

std::string PlayerFileName(std::string_view base, int player, std::string_view extension) {
  return std::string(base) + std::to_string(player) + std::string(extension);
}

}  // namespace qv::unpacker
