// One interface for reading and writing bytes at a position, whatever holds
// them: a DOS file, a block of extended memory, or nothing (a byte counter).
// Errors never throw: the first failure is kept in Status/ErrorInfo until
// ClearError, and most operations do nothing while it is set, so a caller can
// do a whole step and look once at the end. Streams do no buffering.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "common/text.h"
#include "platform/file_system.h"
#include "platform/heap.h"
#include "platform/xms_driver.h"

namespace qv {

struct Host;

// Codes held in Status.
inline constexpr int16_t kStreamOk = 0;
inline constexpr int16_t kStreamSeekError = 3;
inline constexpr int16_t kStreamReadError = 4;
inline constexpr int16_t kStreamWriteError = 5;
inline constexpr int16_t kStreamInitError = 6;
inline constexpr int16_t kStreamQueryError = 7;

class Stream;
// Called by Error after an error is recorded, when set. No program sets it.
extern void (*StreamErrorHook)(Stream& stream);

class Stream {
 public:
  Stream() = default;           // Init: every field zero
  virtual ~Stream() = default;  // Done
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // The operations a derived class provides; the base ends the run with the
  // abstract-call failure (exit code 255).
  virtual uint16_t Read(void* buffer, uint16_t count);
  virtual uint16_t Write(const void* buffer, uint16_t count);
  virtual void Seek(int32_t position);
  virtual void Truncate();
  virtual int32_t GetPos();
  virtual int32_t GetSize();
  // The bytes from the position on that the stream already holds in memory,
  // for a reader that takes them in place and then seeks past what it used;
  // taking them changes nothing that reading them would not. None here (nor
  // in the error state), so a reader falls back to Read.
  virtual std::span<const uint8_t> Held() { return {}; }
  // The same room for a writer that fills it in place and then seeks past
  // what it filled, where filling it is what writing the bytes would do.
  virtual std::span<uint8_t> Room() { return {}; }

  // Records an error (callers only call it while Status is 0).
  void Error(int16_t code, int16_t info);
  // Reads exactly `count` bytes; otherwise the whole buffer is zeroed and,
  // unless an error is already kept, Status becomes 4.
  void ReadBlock(void* buffer, uint16_t count);
  // Writes `count` bytes; a short write makes Status 5 unless already set.
  void WriteBlock(const void* buffer, uint16_t count);
  void ClearError();
  static constexpr int32_t kLargestCopyBuffer = 32768;
  // Copies `count` bytes from the source's position to this position through
  // one buffer of at most kLargestCopyBuffer bytes (never more than the
  // heap's largest free block), or, piece by piece, straight into this
  // stream's Room. Errors do not stop the loop; each side keeps its own.
  void CopyFrom(Stream& source, int32_t count, Heap& heap);
  // A length byte, then that many characters; empty in the error state.
  Text ReadString();
  void WriteString(const Text& text);

  int16_t Status = kStreamOk;
  int16_t ErrorInfo = 0;
};

// A stream over a DOS file. Construction always yields the object; Status is
// 6 (with the DOS code in ErrorInfo) when the file cannot be opened.
class DosFileStream : public Stream {
 public:
  static constexpr uint16_t kOpenRead = 0x3D00;
  static constexpr uint16_t kOpenWrite = 0x3D01;
  static constexpr uint16_t kOpenReadWrite = 0x3D02;
  static constexpr uint16_t kCreate = 0x3C00;

  DosFileStream(FileSystem& files, const Text& name, uint16_t mode);
  ~DosFileStream() override;  // closes the file; a failure is ignored

  uint16_t Read(void* buffer, uint16_t count) override;
  uint16_t Write(const void* buffer, uint16_t count) override;
  void Seek(int32_t position) override;  // from the start; negative is 0
  void Truncate() override;
  int32_t GetPos() override;   // -1 in the error state
  int32_t GetSize() override;  // -1 in the error state; keeps the position

  // Closes the file now and reports the close result; a later destruction
  // closes nothing.
  int Close();

  int16_t Handle = -1;

 private:
  FileSystem& files_;
};

// The extended-memory driver interface. XmsDetect remembers the driver and
// its version in the link; the other calls do nothing (XmsAllocate gives 0)
// unless a driver of version 2.00 or later has been detected.
bool XmsDetect(Host& host);
uint16_t XmsAllocate(XmsLink& link, uint16_t kb);
void XmsFree(XmsLink& link, uint16_t handle);
void XmsMove(XmsLink& link, const XmsMoveStruct& move);

// A stream over one extended-memory block of fixed capacity in whole
// kilobytes. Reads and writes are cut at the capacity; GetSize answers the
// capacity, however much was written.
class XmsStream : public Stream {
 public:
  // The block made up to whole kilobytes, or null when none can be had (no
  // driver, no memory, or more than 65535 KB).
  static std::unique_ptr<XmsStream> Init(XmsLink& link, int32_t size);
  ~XmsStream() override;  // frees the block

  uint16_t Read(void* buffer, uint16_t count) override;
  uint16_t Write(const void* buffer, uint16_t count) override;
  void Seek(int32_t position) override;  // beyond the capacity: Status 3
  void Truncate() override {}
  int32_t GetPos() override { return Position; }
  int32_t GetSize() override { return CapacityKb * 1024; }
  // The block from the position to the capacity, where the driver holds it
  // in host memory.
  std::span<const uint8_t> Held() override { return Room(); }
  std::span<uint8_t> Room() override;

  uint16_t Handle = 0;
  int32_t Position = 0;
  int32_t CapacityKb = 0;

 private:
  XmsStream(XmsLink& link, uint16_t handle, int32_t capacityKb);
  uint16_t Transfer(void* buffer, uint16_t count, bool toBlock);
  void MoveBetween(void* buffer, int32_t offset, uint32_t length, bool toBlock);

  XmsLink& link_;
};

// Stores nothing; counts the bytes written. Read and Truncate are not
// provided (the abstract-call failure).
class CountingStream : public Stream {
 public:
  uint16_t Write(const void*, uint16_t count) override {
    Position += count;
    return count;
  }
  void Seek(int32_t position) override { Position = position; }
  int32_t GetPos() override { return Position; }
  int32_t GetSize() override { return Position; }

  int32_t Position = 0;
};

}  // namespace qv
