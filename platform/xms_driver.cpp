#include "platform/xms_driver.h"

#include <cstring>
#include <utility>

namespace qv {

uint16_t XmsDriver::Allocate(uint16_t kb) {
  if (!installed_ || kb > FreeKb()) return 0;
  for (int tries = 0; tries < 0xFFFF; ++tries) {
    uint16_t handle = nextHandle_++;
    if (nextHandle_ == 0) nextHandle_ = 1;
    if (handle == 0 || blocks_.count(handle) != 0) continue;
    size_t size = static_cast<size_t>(kb) * 1024;
    PageMemory memory;
    auto kept = kept_.lower_bound(size);
    if (kept != kept_.end() && size > 0) {
      memory = std::move(kept->second);
      kept_.erase(kept);
      std::memset(memory.Data(), 0, size);  // as fresh pages would be
    } else {
      memory = PageMemory(size);
      if (kb != 0 && memory.Data() == nullptr) return 0;  // the host has no memory for it
    }
    blocks_.emplace(handle, Block{std::move(memory), size});
    usedKb_ += kb;
    return handle;
  }
  return 0;
}

bool XmsDriver::Free(uint16_t handle) {
  auto block = blocks_.find(handle);
  if (block == blocks_.end()) return false;
  usedKb_ -= static_cast<uint32_t>(block->second.size / 1024);
  if (keepFreed_ && block->second.memory.Size() > 0) {
    size_t size = block->second.memory.Size();
    kept_.emplace(size, std::move(block->second.memory));
  }
  blocks_.erase(block);
  return true;
}

uint8_t* XmsDriver::Address(uint16_t handle, uint32_t offset, uint32_t length) {
  auto block = blocks_.find(handle);
  if (block == blocks_.end()) return nullptr;
  uint64_t end = static_cast<uint64_t>(offset) + length;
  if (end > block->second.size) return nullptr;
  return block->second.memory.Data() + offset;
}

bool XmsDriver::Move(const XmsMoveStruct& move) {
  if (!installed_ || (move.length & 1) != 0) return false;
  const uint8_t* source = move.sourceHandle == 0
                              ? static_cast<const uint8_t*>(move.sourceBuffer)
                              : Address(move.sourceHandle, move.sourceOffset, move.length);
  uint8_t* dest = move.destHandle == 0 ? static_cast<uint8_t*>(move.destBuffer)
                                       : Address(move.destHandle, move.destOffset, move.length);
  if (source == nullptr || dest == nullptr) return false;
  if (move.length > 0) std::memmove(dest, source, move.length);
  return true;
}

}  // namespace qv
