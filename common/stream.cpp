#include "common/stream.h"

#include <algorithm>
#include <cstring>

#include "platform/halt.h"

namespace qv {

void (*StreamErrorHook)(Stream& stream) = nullptr;

uint16_t Stream::Read(void*, uint16_t) { HaltWithAbstractCall(); }
uint16_t Stream::Write(const void*, uint16_t) { HaltWithAbstractCall(); }
void Stream::Seek(int32_t) { HaltWithAbstractCall(); }
void Stream::Truncate() { HaltWithAbstractCall(); }
int32_t Stream::GetPos() { HaltWithAbstractCall(); }
int32_t Stream::GetSize() { HaltWithAbstractCall(); }

void Stream::Error(int16_t code, int16_t info) {
  Status = code;
  ErrorInfo = info;
  if (StreamErrorHook != nullptr) StreamErrorHook(*this);
}

void Stream::ReadBlock(void* buffer, uint16_t count) {
  uint16_t n = Read(buffer, count);
  if (n != count) {
    if (count > 0) std::memset(buffer, 0, count);
    if (Status == kStreamOk) Error(kStreamReadError, 0);
  }
}

void Stream::WriteBlock(const void* buffer, uint16_t count) {
  uint16_t n = Write(buffer, count);
  if (n < count && Status == kStreamOk) Error(kStreamWriteError, 0);
}

void Stream::ClearError() {
  Status = kStreamOk;
  ErrorInfo = 0;
}

void Stream::CopyFrom(Stream& source, int32_t count, Heap& heap) {
  // With no heap left at all the copy still makes progress through a small
  // buffer of its own, so it always ends.
  uint8_t fallback[512];
  size_t size =
      static_cast<size_t>(std::clamp<int64_t>(heap.LargestFreeBlock(), 0, kLargestCopyBuffer));
  auto* buffer = size > sizeof fallback ? static_cast<uint8_t*>(heap.Allocate(size)) : nullptr;
  if (buffer == nullptr) size = sizeof fallback;
  uint8_t* bytes = buffer != nullptr ? buffer : fallback;
  while (count > 0) {
    auto n = static_cast<uint16_t>(std::min<int64_t>(count, static_cast<int64_t>(size)));
    count -= n;
    // Where this stream holds its bytes in memory, they are read there in
    // place: the same pieces, without the copy through the buffer.
    std::span<uint8_t> room = Room();
    if (room.size() >= n) {
      source.ReadBlock(room.data(), n);
      Seek(GetPos() + n);
      continue;
    }
    source.ReadBlock(bytes, n);
    WriteBlock(bytes, n);
  }
  if (buffer != nullptr) heap.Free(buffer, size);
}

Text Stream::ReadString() {
  uint8_t length = 0;
  ReadBlock(&length, 1);
  char chars[Text::kMaxLength];
  if (length == 0) return {};
  ReadBlock(chars, length);  // zeros when the read fails
  return Text(std::string_view(chars, length));
}

void Stream::WriteString(const Text& text) {
  uint8_t bytes[Text::kMaxLength + 1];
  bytes[0] = static_cast<uint8_t>(text.length());
  std::memcpy(bytes + 1, text.data(), text.length());
  WriteBlock(bytes, static_cast<uint16_t>(text.length() + 1));
}

}  // namespace qv
