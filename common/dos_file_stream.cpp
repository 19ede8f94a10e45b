/*
 * Maps the stream operations onto one handle of a FileSystem, which alone keeps the position. A
 * failed open leaves Handle at -1 and Status set, and reads, writes, seeks and queries return at
 * once while Status is set, so the -1 goes unused until ClearError. A failing call is recorded
 * through Error, with the DOS result as its info.
 */
#include <algorithm>

#include "common/stream.h"
#include "common/strings.h"
#include "platform/dos_error.h"

namespace qv {
DosFileStream::DosFileStream(FileSystem& files, const Text& name, uint16_t mode) : files_(files) {
  // DOS took at most 79 characters of a name; paths on this host are often
  // longer, and a cut one would name another file, so the whole text is used
  // (up to the NUL that ends a name as DOS sees it).
  std::string_view dosName = DosName(name);
  FileSystem::Handle handle = -1;
  int result;
  // The high byte chooses between create and open, the low byte the access: 0x3C00 creates, 0x3D01
  // opens with access 1, write only.
  if ((mode >> 8) == 0x3C) {
    result = files_.Create(dosName, handle);
  } else {
    uint8_t access = mode & 0xFF;
    result = files_.Open(dosName,
                         access == 0   ? OpenAccess::kReadOnly
                         : access == 1 ? OpenAccess::kWriteOnly
                                       : OpenAccess::kReadWrite,
                         handle);
  }
  if (result != kDosOk) {
    Error(kStreamInitError, static_cast<int16_t>(result));
    Handle = -1;
  } else {
    Handle = static_cast<int16_t>(handle);
  }
}

DosFileStream::~DosFileStream() { Close(); }

int DosFileStream::Close() {
  if (Handle == -1) return kDosOk;
  int result = files_.Close(Handle);
  // Forgotten even when the close fails, so the destructor cannot close the same handle twice.
  Handle = -1;
  return result;
}

uint16_t DosFileStream::Read(void* buffer, uint16_t count) {
  if (Status != kStreamOk) return 0;
  size_t done = 0;
  int result = ReadFully(files_, Handle, buffer, count, done);
  if (result != kDosOk) {
    Error(kStreamReadError, static_cast<int16_t>(result));
    return 0;
  }
  // Fewer bytes at the end of the file are no error here; ReadBlock turns the short count into
  // one.
  return static_cast<uint16_t>(done);
}

uint16_t DosFileStream::Write(const void* buffer, uint16_t count) {
  if (Status != kStreamOk) return 0;
  size_t done = 0;
  int result = files_.Write(Handle, buffer, count, done);
  if (result != kDosOk) {
    Error(kStreamWriteError, static_cast<int16_t>(result));
    return 0;
  }
  return static_cast<uint16_t>(done);
}

void DosFileStream::Seek(int32_t position) {
  if (Status != kStreamOk) return;
  int64_t reached = 0;
  int result = files_.Seek(Handle, std::max(position, 0), SeekOrigin::kStart, reached);
  if (result != kDosOk) Error(kStreamSeekError, static_cast<int16_t>(result));
}

void DosFileStream::Truncate() {
  if (Status != kStreamOk) return;
  size_t done = 0;
  // In DOS a write of zero bytes ends the file at the current position.
  int result = files_.Write(Handle, nullptr, 0, done);
  if (result != kDosOk) Error(kStreamQueryError, static_cast<int16_t>(result));
}

int32_t DosFileStream::GetPos() {
  if (Status != kStreamOk) return -1;
  int64_t position = 0;
  int result = files_.Seek(Handle, 0, SeekOrigin::kCurrent, position);
  if (result != kDosOk) {
    Error(kStreamQueryError, static_cast<int16_t>(result));
    return -1;
  }
  return static_cast<int32_t>(position);
}

int32_t DosFileStream::GetSize() {
  if (Status != kStreamOk) return -1;
  int64_t position = 0, size = 0, back = 0;
  // Measures by seeking to the end and back: at 9 in a file of 12 bytes the three seeks give 9, 12
  // and 9. If the way back fails, the answer is -1 although the size was found.
  int result = files_.Seek(Handle, 0, SeekOrigin::kCurrent, position);
  if (result == kDosOk) result = files_.Seek(Handle, 0, SeekOrigin::kEnd, size);
  if (result == kDosOk) result = files_.Seek(Handle, position, SeekOrigin::kStart, back);
  if (result != kDosOk) {
    Error(kStreamQueryError, static_cast<int16_t>(result));
    return -1;
  }
  return static_cast<int32_t>(size);
}

}  // namespace qv
