// An extended-memory driver emulated in host memory. It speaks the driver
// functions the programs use (version, allocate, free, move) with their
// failure results; tests can lower its total capacity or remove it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "platform/page_memory.h"

namespace qv {

// The driver's move structure. The standard's fields are kept; on this host
// the conventional-memory side of a move (handle 0) cannot be named by a
// segment and offset, so it names a host buffer instead.
struct XmsMoveStruct {
  uint32_t length = 0;  // always even
  uint16_t sourceHandle = 0;
  uint32_t sourceOffset = 0;
  uint16_t destHandle = 0;
  uint32_t destOffset = 0;
  const void* sourceBuffer = nullptr;  // used when sourceHandle is 0
  void* destBuffer = nullptr;          // used when destHandle is 0
};

class XmsDriver;

// What a program remembers of the extended-memory driver after detecting it;
// the version stays 0 until a driver has been found.
struct XmsLink {
  XmsDriver* driver = nullptr;
  uint16_t version = 0;
};

class XmsDriver {
 public:
  static constexpr uint32_t kDefaultCapacityKb = 256 * 1024;
  static constexpr uint16_t kVersion = 0x0300;

  bool Installed() const { return installed_; }
  void SetInstalled(bool installed) { installed_ = installed; }
  uint16_t Version() const { return kVersion; }

  // Total extended memory; lowering it below what is allocated only stops
  // further allocations.
  void SetCapacityKb(uint32_t kb) { capacityKb_ = kb; }
  uint32_t FreeKb() const { return capacityKb_ > usedKb_ ? capacityKb_ - usedKb_ : 0; }

  // Function 09h: a new block's handle, or 0 on failure.
  uint16_t Allocate(uint16_t kb);
  // Function 0Ah: false for an unknown handle.
  bool Free(uint16_t handle);
  // Function 0Bh: false when the length is odd, a handle is unknown or a
  // range lies outside its block; nothing is moved then.
  bool Move(const XmsMoveStruct& move);
  // The bytes of a block from `offset` to its end as this host holds them,
  // for a reader or a writer that takes them in place rather than moving
  // them. Empty for an unknown handle or an offset at or past the end.
  std::span<uint8_t> View(uint16_t handle, uint32_t offset) const;

 private:
  // Blocks are cut from a few large regions of host memory, one after the
  // other, rather than each mapped on its own: the pages of a region come at
  // their first touch, so a run takes memory only for what it stores, and
  // the region stays for the next blocks when blocks are freed (a host that
  // runs a program many times in one process maps it once). Blocks of
  // kLargeBlock or more lie in regions of large pages, where the megabytes
  // of a large merge take a few page faults; smaller ones in regions of
  // small pages, where a large page would clear far more than they hold.
  struct Region {
    PageMemory memory;
    bool large = false;
    std::map<size_t, size_t> blocks;  // offset -> size of each block in it
    size_t touched = 0;               // the bytes from here on were never given out
  };
  struct Block {
    uint8_t* data = nullptr;  // null for a block of 0 KB
    size_t size = 0;
    Region* region = nullptr;
    size_t offset = 0;
  };
  // Large enough for the largest block (65535 KB).
  static constexpr size_t kRegionSize = size_t{64} * 1024 * 1024;
  static constexpr size_t kLargeBlock = size_t{256} * 1024;

  uint8_t* Address(uint16_t handle, uint32_t offset, uint32_t length);
  // Room for a block of `size` bytes: the first gap of a region that holds
  // it, or a new region; false when the host has no memory for one.
  bool Place(size_t size, Block& block);

  bool installed_ = true;
  uint32_t capacityKb_ = kDefaultCapacityKb;
  uint32_t usedKb_ = 0;
  uint16_t nextHandle_ = 1;
  std::map<uint16_t, Block> blocks_;
  std::vector<std::unique_ptr<Region>> regions_;
};

}  // namespace qv
