#include "platform/byte_buffer.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// The result file of the next player, a little larger than the last, is read
// into the room the last one had rather than into fresh memory.
TEST(BufferPool, GivesTheRoomiestBufferWithRoomForALargerFile) {
  BufferPool pool;
  ByteBuffer reader = pool.Take();
  reader.Resize(1'506'758);
  ByteBuffer data = pool.Take();
  data.Resize(682);
  const uint8_t* room = reader.data();
  pool.Give(std::move(reader));
  pool.Give(std::move(data));
  ByteBuffer next = pool.Take();
  EXPECT_EQ(next.size(), 0u);
  next.Resize(1'515'754);
  EXPECT_EQ(next.data(), room);
}

}  // namespace
}  // namespace qv
