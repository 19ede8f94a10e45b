#include <gtest/gtest.h>
#include <cstring>

#include "platform/heap.h"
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

TEST(XmsMoveStruct, EncodesTheStandardLayout) {
  XmsMoveStruct move;
  move.length = 0x01020304;
  move.sourceHandle = 0x0506;
  move.sourceOffset = 0x0708090A;
  move.destHandle = 0x0B0C;
  move.destOffset = 0x0D0E0F10;
  uint8_t bytes[kXmsMoveSize];
  EncodeXmsMove(move, bytes);
  const uint8_t expected[kXmsMoveSize] = {4, 3, 2, 1, 6, 5, 0xA, 9, 8, 7, 0xC, 0xB, 0x10, 0xF, 0xE, 0xD};
  EXPECT_EQ(std::memcmp(bytes, expected, kXmsMoveSize), 0);
  XmsMoveStruct decoded = DecodeXmsMove(bytes);
  EXPECT_EQ(decoded.destOffset, move.destOffset);
  EXPECT_EQ(decoded.sourceHandle, move.sourceHandle);
}

}  // namespace
}  // namespace qv
