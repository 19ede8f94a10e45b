#include "unpacker/result_io.h"

#include "platform/dos_error.h"

namespace qv {

void ResultReader::SeekTo(int64_t offset) {
  int64_t position = 0;
  seekFailed_ =
      offset < 0 || run_.host.files.Seek(handle_, offset, SeekOrigin::kStart, position) != kDosOk;
}

bool ResultReader::ReadExactly(void* buffer, size_t count) {
  if (ReadSome(buffer, count) == count) return true;
  run_.resultError = true;
  return false;
}

size_t ResultReader::ReadSome(void* buffer, size_t count) {
  if (seekFailed_) return 0;
  size_t done = 0;
  if (count == 0) return 0;
  if (run_.host.files.Read(handle_, buffer, count, done) != kDosOk) return 0;
  return done;
}

OutputFile::~OutputFile() {
  if (open_) run_.host.files.Close(handle_);
}

bool OutputFile::Create() {
  open_ = run_.host.files.Create(path_, handle_) == kDosOk;
  failed_ = !open_;
  return open_;
}

bool OutputFile::OpenExisting() {
  open_ = run_.host.files.Open(path_, OpenAccess::kReadWrite, handle_) == kDosOk;
  failed_ = !open_;
  return open_;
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

bool OutputFile::Write(const void* data, size_t size) {
  if (!Ok()) return false;
  if (size == 0) return true;  // a write of 0 bytes would cut the file
  size_t done = 0;
  if (run_.host.files.Write(handle_, data, size, done) != kDosOk || done != size) Fail();
  return Ok();
}

bool OutputFile::WriteAt(int64_t offset, const void* data, size_t size) {
  if (!Ok()) return false;
  int64_t position = 0;
  if (run_.host.files.Seek(handle_, offset, SeekOrigin::kStart, position) != kDosOk) Fail();
  return Write(data, size);
}

size_t OutputFile::ReadAt(int64_t offset, void* data, size_t size) {
  if (!Ok()) return 0;
  int64_t position = 0;
  size_t done = 0;
  if (run_.host.files.Seek(handle_, offset, SeekOrigin::kStart, position) != kDosOk) return 0;
  if (run_.host.files.Read(handle_, data, size, done) != kDosOk) return 0;
  return done;
}

bool OutputFile::Close() {
  if (!open_) return false;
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

std::string RightAligned4(long long value) {
  std::string digits = std::to_string(value);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), ' ');
  return digits;
}

std::string PlayerFileName(std::string_view base, int player, std::string_view extension) {
  return std::string(base) + std::to_string(player) + std::string(extension);
}

}  // namespace qv
