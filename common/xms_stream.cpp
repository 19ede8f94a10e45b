/*
 * Presents one block of extended memory as a stream with a position. All access goes through a
 * link holding the driver and its version; with no driver or a version below 0x0200, allocation
 * gives 0 and freeing and moving do nothing. Init obtains the block and passes its handle to the
 * stream, whose destructor frees it. Read and Write share one transfer routine, which shortens
 * requests at the end of the block and advances the position.
 */
#include <algorithm>

#include "common/stream.h"
#include "platform/process.h"

namespace qv {
namespace {

constexpr uint16_t kLowestUsableVersion = 0x0200;
constexpr int32_t kLargestBlockKb = 0xFFFF;

}  // namespace

bool XmsDetect(Host& host) {
  if (!host.xms.Installed()) return false;
  host.xmsLink.driver = &host.xms;
  host.xmsLink.version = host.xms.Version();
  return true;
}

uint16_t XmsAllocate(XmsLink& link, uint16_t kb) {
  if (link.driver == nullptr || link.version < kLowestUsableVersion) return 0;
  return link.driver->Allocate(kb);
}

void XmsFree(XmsLink& link, uint16_t handle) {
  if (link.driver != nullptr && link.version >= kLowestUsableVersion) link.driver->Free(handle);
}

void XmsMove(XmsLink& link, const XmsMoveStruct& move) {
  if (link.driver != nullptr && link.version >= kLowestUsableVersion) link.driver->Move(move);
}

std::span<uint8_t> XmsStream::Room() {
  if (Status != kStreamOk || link_.driver == nullptr || link_.version < kLowestUsableVersion)
    return {};
  return link_.driver->View(Handle, static_cast<uint32_t>(Position));
}

std::unique_ptr<XmsStream> XmsStream::Init(XmsLink& link, int32_t size) {
  if (size < 0) return nullptr;
  // Rounds up to whole kilobytes: 1 and 1024 bytes give 1, 1025 bytes give 2. The sum is made in
  // 64 bits because a size near the int32_t maximum would overflow.
  int32_t capacityKb = static_cast<int32_t>((static_cast<int64_t>(size) + 1023) / 1024);
  // The driver takes the size as 16 bits; a larger count would be cut by the cast below and yield
  // too small a block.
  if (capacityKb > kLargestBlockKb) return nullptr;
  uint16_t handle = XmsAllocate(link, static_cast<uint16_t>(capacityKb));
  if (handle == 0) return nullptr;
  return std::unique_ptr<XmsStream>(new XmsStream(link, handle, capacityKb));
}

XmsStream::XmsStream(XmsLink& link, uint16_t handle, int32_t capacityKb)
    : Handle(handle), Position(0), CapacityKb(capacityKb), link_(link) {}

XmsStream::~XmsStream() { XmsFree(link_, Handle); }

void XmsStream::Seek(int32_t position) {
  if (Status != kStreamOk) return;
  // A position equal to the size is allowed; a transfer from there returns 0.
  if (position > GetSize()) {
    Error(kStreamSeekError, 0);
    return;
  }
  Position = position;
}

uint16_t XmsStream::Read(void* buffer, uint16_t count) { return Transfer(buffer, count, false); }

uint16_t XmsStream::Write(const void* buffer, uint16_t count) {
  // The buffer is only read from when moving into the block.
  return Transfer(const_cast<void*>(buffer), count, true);
}

void XmsStream::MoveBetween(void* buffer, int32_t offset, uint32_t length, bool toBlock) {
  XmsMoveStruct move;
  move.length = length;
  if (toBlock) {
    move.sourceBuffer = buffer;
    move.destHandle = Handle;
    move.destOffset = static_cast<uint32_t>(offset);
  } else {
    move.sourceHandle = Handle;
    move.sourceOffset = static_cast<uint32_t>(offset);
    move.destBuffer = buffer;
  }
  XmsMove(link_, move);
}

// The driver moves even lengths only: the even part goes in one move, and an
// odd last byte travels inside the pair of bytes around it, so that the
// neighbouring byte keeps its value.
uint16_t XmsStream::Transfer(void* buffer, uint16_t count, bool toBlock) {
  if (Status != kStreamOk || count == 0) return 0;
  int32_t remaining = GetSize() - Position;
  // A request past the end is shortened, not refused: 20 bytes with 10 remaining become 10, and
  // the caller learns it from the return value.
  if (count > remaining) {
    if (remaining <= 0) return 0;
    count = static_cast<uint16_t>(remaining);
  }
  auto* bytes = static_cast<uint8_t*>(buffer);
  uint16_t even = count & ~1u;
  if (even != 0) {
    MoveBetween(bytes, Position, even, toBlock);
    // Must come before the odd byte is handled, since the pair is placed from Position.
    Position += even;
  }
  if ((count & 1) != 0) {
    // At the capacity the pair is the one that ends there, so it never reaches
    // past the block.
    bool atEnd = Position + 2 > GetSize();
    // With a size of 1024 and Position 1023, the pair starts at 1022 and the wanted byte is
    // pair[1]; at Position 1022 it is pair[0].
    int32_t pairAt = atEnd ? Position - 1 : Position;
    int index = atEnd ? 1 : 0;
    uint8_t pair[2];
    MoveBetween(pair, pairAt, 2, false);
    if (toBlock) {
      pair[index] = bytes[count - 1];
      MoveBetween(pair, pairAt, 2, true);
    } else {
      bytes[count - 1] = pair[index];
    }
    Position += 1;
  }
  return count;
}

}  // namespace qv
