#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/heap.h"
#include "platform/page_memory.h"
#include "platform/xms_driver.h"

namespace qv {
namespace {

TEST(Heap, HonoursItsLimit) {
  Heap heap;
  heap.SetLimit(1000);
  EXPECT_EQ(heap.LargestFreeBlock(), 1000);
  void* a = heap.Allocate(600);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(heap.LargestFreeBlock(), 400);
  EXPECT_EQ(heap.Allocate(401), nullptr);
  heap.Free(a, 600);
  EXPECT_EQ(heap.LargestFreeBlock(), 1000);
}

TEST(Heap, CountsReusedBlocksAsNewOnes) {
  Heap heap;
  heap.SetLimit(100);
  for (size_t size : {size_t{0}, size_t{1}, size_t{40}, size_t{100}}) {
    void* a = heap.Allocate(size);
    ASSERT_NE(a, nullptr);
    heap.Free(a, size);
    void* b = heap.Allocate(size);  // may be the block just freed
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(heap.Used(), static_cast<int64_t>(size));
    EXPECT_EQ(heap.LargestFreeBlock(), 100 - static_cast<int64_t>(size));
    std::memset(b, 0xAB, size);
    heap.Free(b, size);
  }
  EXPECT_EQ(heap.Allocate(101), nullptr);
  EXPECT_EQ(heap.Used(), 0);
}

#if !QV_HEAP_KEEPS_BLOCKS
// A heap that keeps no blocks takes each one exactly as large as asked, so
// a read one byte past a short block reaches beyond what the host allocator
// gave, and the build's memory checks stop the program there.
TEST(HeapDeathTest, AReadPastAShortBlockIsCaught) {
  Heap heap;
  for (size_t size : {size_t{1}, size_t{3}, size_t{7}}) {
    auto* block = static_cast<volatile uint8_t*>(heap.Allocate(size));
    ASSERT_NE(block, nullptr);
    for (size_t i = 0; i < size; ++i) block[i] = 1;
    EXPECT_DEATH(
        {
          volatile uint8_t past = block[size];
          (void)past;
        },
        "heap-buffer-overflow");
    heap.Free(const_cast<uint8_t*>(block), size);
  }
}
#endif

TEST(PageMemory, GivesZeroedWritableBytesAndMovesOwnership) {
  constexpr size_t kSize = 3 * 4096 + 10;  // not a whole number of pages
  PageMemory block(kSize);
  ASSERT_NE(block.Data(), nullptr);
  ASSERT_EQ(block.Size(), kSize);
  const uint8_t* bytes = block.Data();
  EXPECT_TRUE(std::all_of(bytes, bytes + kSize, [](uint8_t b) { return b == 0; }));
  std::memset(block.Data(), 0x5A, kSize);
  PageMemory moved(std::move(block));
  EXPECT_EQ(block.Data(), nullptr);
  EXPECT_EQ(block.Size(), 0u);
  EXPECT_EQ(moved.Data()[kSize - 1], 0x5A);
  EXPECT_EQ(PageMemory(0).Data(), nullptr);
}

TEST(XmsDriver, AllocatesWithinItsCapacityAndFreesHandles) {
  XmsDriver xms;
  xms.SetCapacityKb(3);
  uint16_t a = xms.Allocate(2);
  ASSERT_NE(a, 0);
  EXPECT_EQ(xms.Allocate(2), 0);
  uint16_t b = xms.Allocate(1);
  ASSERT_NE(b, 0);
  EXPECT_NE(a, b);
  EXPECT_TRUE(xms.Free(a));
  EXPECT_FALSE(xms.Free(a));
  EXPECT_NE(xms.Allocate(2), 0);
}

// Fills a block with one byte value, or tells whether it holds only that one.
void FillBlock(XmsDriver& xms, uint16_t handle, uint32_t kb, uint8_t value) {
  std::vector<uint8_t> bytes(kb * 1024, value);
  XmsMoveStruct move;
  move.length = static_cast<uint32_t>(bytes.size());
  move.sourceBuffer = bytes.data();
  move.destHandle = handle;
  ASSERT_TRUE(xms.Move(move));
}

bool BlockHolds(XmsDriver& xms, uint16_t handle, uint32_t kb, uint8_t value) {
  std::vector<uint8_t> bytes(kb * 1024, static_cast<uint8_t>(~value));
  XmsMoveStruct move;
  move.length = static_cast<uint32_t>(bytes.size());
  move.sourceHandle = handle;
  move.destBuffer = bytes.data();
  if (!xms.Move(move)) return false;
  return std::all_of(bytes.begin(), bytes.end(), [&](uint8_t b) { return b == value; });
}

TEST(XmsDriver, GivesZeroFilledBlocksAlsoWhereFreedOnesWere) {
  XmsDriver xms;
  uint16_t a = xms.Allocate(3);
  uint16_t b = xms.Allocate(2);
  uint16_t c = xms.Allocate(1);
  ASSERT_TRUE(a != 0 && b != 0 && c != 0);
  EXPECT_TRUE(BlockHolds(xms, a, 3, 0));
  FillBlock(xms, a, 3, 0xA5);
  FillBlock(xms, b, 2, 0x5A);
  FillBlock(xms, c, 1, 0x77);
  // A smaller block in the room of a freed one, and a larger one that spans
  // the room of two.
  ASSERT_TRUE(xms.Free(a));
  uint16_t d = xms.Allocate(2);
  ASSERT_NE(d, 0);
  EXPECT_TRUE(BlockHolds(xms, d, 2, 0));
  ASSERT_TRUE(xms.Free(b));
  uint16_t e = xms.Allocate(3);
  ASSERT_NE(e, 0);
  EXPECT_TRUE(BlockHolds(xms, e, 3, 0));
  // The blocks still in use kept their bytes.
  EXPECT_TRUE(BlockHolds(xms, c, 1, 0x77));
  // Large blocks lie elsewhere (in large pages), and are cleared alike.
  uint16_t large = xms.Allocate(256);
  ASSERT_NE(large, 0);
  EXPECT_TRUE(BlockHolds(xms, large, 256, 0));
  FillBlock(xms, large, 256, 0x3C);
  EXPECT_TRUE(BlockHolds(xms, c, 1, 0x77));
  ASSERT_TRUE(xms.Free(large));
  uint16_t again = xms.Allocate(300);
  ASSERT_NE(again, 0);
  EXPECT_TRUE(BlockHolds(xms, again, 300, 0));
  EXPECT_TRUE(xms.Free(again));
  EXPECT_TRUE(xms.Free(c));
  EXPECT_TRUE(xms.Free(d));
  EXPECT_TRUE(xms.Free(e));
  EXPECT_EQ(xms.FreeKb(), XmsDriver::kDefaultCapacityKb);
}

TEST(XmsDriver, MovesEvenLengthsWithinBlocks) {
  XmsDriver xms;
  uint16_t block = xms.Allocate(1);
  const char data[] = "abcdef";
  XmsMoveStruct in;
  in.length = 6;
  in.sourceBuffer = data;
  in.destHandle = block;
  in.destOffset = 1018;
  ASSERT_TRUE(xms.Move(in));
  char back[6] = {};
  XmsMoveStruct out;
  out.length = 6;
  out.sourceHandle = block;
  out.sourceOffset = 1018;
  out.destBuffer = back;
  ASSERT_TRUE(xms.Move(out));
  EXPECT_EQ(std::string(back, 6), "abcdef");
  out.length = 5;
  EXPECT_FALSE(xms.Move(out));  // odd
  out.length = 8;
  EXPECT_FALSE(xms.Move(out));  // past the block
  xms.SetInstalled(false);
  EXPECT_EQ(xms.Allocate(1), 0);
}

}  // namespace
}  // namespace qv
