#include "unpacker/output_file.h"

#include <cstring>

#include "platform/dos_error.h"

namespace qv::unpacker {

OutputFile::~OutputFile() {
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
  pendingStart_ = nextWrite_ = filePosition_ = 0;
  return ok;
}

bool OutputFile::Create() { return Opened(run_.host.files.Create(path_, handle_) == kDosOk); }

bool OutputFile::OpenExisting() {
  return Opened(run_.host.files.Open(path_, OpenAccess::kReadWrite, handle_) == kDosOk);
}

bool OutputFile::CreateOrReport() {
  if (Create()) return true;
  if (report_) run_.NoteUnwritten(path_);
  return false;
}

void OutputFile::Fail() {
  if (!failed_ && report_) run_.NoteUnwritten(path_);
  failed_ = true;
}

bool OutputFile::Write(const void* data, size_t size) { return WriteAt(nextWrite_, data, size); }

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
  filePosition_ = -1;
  // What the file holds is not known when its reading fails: nothing more is
  // written to it.
  if (run_.host.files.Seek(handle_, offset, SeekOrigin::kStart, position) != kDosOk ||
      ReadFully(run_.host.files, handle_, data, size, done) != kDosOk) {
    Fail();
    return 0;
  }
  filePosition_ = offset + static_cast<int64_t>(done);
  return done;
}

bool OutputFile::Close() {
  if (!open_) return false;
  Flush();
  open_ = false;
  FileSystem& files = run_.host.files;
  if (!failed_ && run_.settings.eraseResultFiles) {
    if (report_) {
      files.StartSync(handle_);
      run_.unsynced.push_back({handle_, path_});
      return true;
    }
    if (files.Sync(handle_) != kDosOk) Fail();
  }
  if (files.Close(handle_) != kDosOk) Fail();
  return !failed_;
}

}  // namespace qv::unpacker
