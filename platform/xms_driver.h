// An extended-memory driver emulated in host memory. It speaks the driver
// functions the programs use (version, allocate, free, move) with their
// failure results; tests can lower its total capacity or remove it.
#pragma once

#include <cstdint>
#include <map>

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
  // Freed blocks are kept and cleared for the next allocation of a size they
  // hold, rather than given back to the host: for hosts that run a program
  // many times in one process (fuzzing), where mapping fresh pages each time
  // would cost more than the run.
  void SetKeepFreedBlocks(bool keep) { keepFreed_ = keep; }
  uint32_t FreeKb() const { return capacityKb_ > usedKb_ ? capacityKb_ - usedKb_ : 0; }

  // Function 09h: a new block's handle, or 0 on failure.
  uint16_t Allocate(uint16_t kb);
  // Function 0Ah: false for an unknown handle.
  bool Free(uint16_t handle);
  // Function 0Bh: false when the length is odd, a handle is unknown or a
  // range lies outside its block; nothing is moved then.
  bool Move(const XmsMoveStruct& move);

 private:
  uint8_t* Address(uint16_t handle, uint32_t offset, uint32_t length);

  struct Block {
    PageMemory memory;
    size_t size = 0;  // what the program asked for; the memory may hold more
  };

  bool installed_ = true;
  bool keepFreed_ = false;
  uint32_t capacityKb_ = kDefaultCapacityKb;
  uint32_t usedKb_ = 0;
  uint16_t nextHandle_ = 1;
  std::map<uint16_t, Block> blocks_;
  std::multimap<size_t, PageMemory> kept_;  // by the size of their memory
};

}  // namespace qv
