/*
 * Hands out numbered blocks cut from large regions of host memory. Allocate has Place find the
 * room, clears what an earlier block left there and records the block in both its region and the
 * handle table; Free must undo both records. Move and View find a block again by its handle and
 * check the range before giving access.
 */
#include "platform/xms_driver.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace qv {

bool XmsDriver::Place(size_t size, Block& block) {
  bool large = size >= kLargeBlock;
  for (const std::unique_ptr<Region>& region : regions_) {
    if (region->large != large) continue;
    size_t gap = 0;  // where the gap before the next block starts
    // The map is ordered by offset, so this walks the gaps from the front. With blocks at 0 (1024
    // bytes) and 4096, a request for 2048 skips the empty gap at 0 and stops at 1024, where 3072
    // bytes are free.
    for (const auto& [offset, length] : region->blocks) {
      if (offset - gap >= size) break;
      gap = offset + length;
    }
    if (region->memory.Size() - gap < size) continue;
    block.region = region.get();
    block.offset = gap;
    return true;
  }
  auto region = std::make_unique<Region>();
  region->memory = PageMemory(std::max(size, kRegionSize), large);
  region->large = large;
  if (region->memory.Data() == nullptr) return false;
  block.region = region.get();
  block.offset = 0;
  // Blocks keep raw pointers to their region. They survive growth of the vector because it moves
  // only the owning pointers.
  regions_.push_back(std::move(region));
  return true;
}

uint16_t XmsDriver::Allocate(uint16_t kb) {
  if (!installed_ || kb > FreeKb()) return 0;
  for (int tries = 0; tries < 0xFFFF; ++tries) {
    uint16_t handle = nextHandle_++;
    // The counter wraps after 65535, and 0 is skipped because it means failure here and host
    // memory in a move.
    if (nextHandle_ == 0) nextHandle_ = 1;
    if (handle == 0 || blocks_.count(handle) != 0) continue;
    Block block;
    block.size = static_cast<size_t>(kb) * 1024;
    if (block.size > 0) {
      if (!Place(block.size, block)) return 0;  // the host has no memory for it
      Region& region = *block.region;
      block.data = region.memory.Data() + block.offset;
      // A block is zero-filled, as fresh pages are: what an earlier block
      // left there is cleared.
      if (block.offset < region.touched) {
        std::memset(block.data, 0, std::min(block.size, region.touched - block.offset));
      }
      region.touched = std::max(region.touched, block.offset + block.size);
      region.blocks.emplace(block.offset, block.size);
    }
    blocks_.emplace(handle, block);
    usedKb_ += kb;
    return handle;
  }
  return 0;
}

bool XmsDriver::Free(uint16_t handle) {
  auto block = blocks_.find(handle);
  if (block == blocks_.end()) return false;
  usedKb_ -= static_cast<uint32_t>(block->second.size / 1024);
  // A block of 0 KB has a handle but no region.
  if (block->second.region != nullptr) block->second.region->blocks.erase(block->second.offset);
  blocks_.erase(block);
  return true;
}

uint8_t* XmsDriver::Address(uint16_t handle, uint32_t offset, uint32_t length) {
  auto block = blocks_.find(handle);
  if (block == blocks_.end()) return nullptr;
  // Added in 64 bits: in 32 bits, offset 0xFFFFFFFF plus length 2 would wrap to 1 and pass the
  // check.
  uint64_t end = static_cast<uint64_t>(offset) + length;
  if (end > block->second.size) return nullptr;
  return block->second.data + offset;
}

bool XmsDriver::Move(const XmsMoveStruct& move) {
  if (!installed_ || (move.length & 1) != 0) return false;
  const uint8_t* source = move.sourceHandle == 0
                              ? static_cast<const uint8_t*>(move.sourceBuffer)
                              : Address(move.sourceHandle, move.sourceOffset, move.length);
  uint8_t* dest = move.destHandle == 0 ? static_cast<uint8_t*>(move.destBuffer)
                                       : Address(move.destHandle, move.destOffset, move.length);
  if (source == nullptr || dest == nullptr) return false;
  // Source and destination may overlap within one block, which memcpy does not allow.
  if (move.length > 0) std::memmove(dest, source, move.length);
  return true;
}

std::span<uint8_t> XmsDriver::View(uint16_t handle, uint32_t offset) const {
  if (!installed_) return {};
  auto block = blocks_.find(handle);
  if (block == blocks_.end() || offset >= block->second.size) return {};
  return {block->second.data + offset, block->second.size - offset};
}

}  // namespace qv
