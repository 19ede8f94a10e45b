/*
 * Checks the streams against real files in a temporary directory and against the extended memory
 * of an in-process host. The cases pin down what callers rely on: short transfers become errors
 * that stick until ClearError, positions stay exact at the limits, and a copy gives the same bytes
 * whatever heap it has. Extended memory streams need XmsDetect to have run on their host first.
 */
#include "common/stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/test_support.h"

namespace qv {
namespace {

using testing::TempDir;

class DosFileStreamTest : public ::testing::Test {
 protected:
  TempDir dir;
  NativeFileSystem files;
};

TEST_F(DosFileStreamTest, ShortReadsZeroTheBufferAndTheErrorSticks) {
  testing::WriteFile(dir / "five", "12345");
  // The file was written as "five"; opening it as "FIVE" works because names are matched without
  // regard to case.
  DosFileStream stream(files, Text(dir / "FIVE"), DosFileStream::kOpenRead);
  ASSERT_EQ(stream.Status, kStreamOk);
  uint8_t buffer[8];
  // The filler shows that the zeros found afterwards were put there by ReadBlock, also over the
  // five bytes that could be read.
  std::memset(buffer, 0xAA, sizeof buffer);
  stream.ReadBlock(buffer, 8);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 8), std::vector<uint8_t>(8, 0));
  EXPECT_EQ(stream.Status, kStreamReadError);
  // No DOS call failed, the file merely ended after 5 of 8 bytes, so there is no code to report.
  EXPECT_EQ(stream.ErrorInfo, 0);
  std::memset(buffer, 0xAA, sizeof buffer);
  // Read now answers 0 without touching the file, and ReadBlock zeroes the buffer again while
  // keeping the first error.
  stream.ReadBlock(buffer, 2);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(stream.Status, kStreamReadError);
  EXPECT_EQ(stream.GetPos(), -1);
  EXPECT_EQ(stream.ReadString().length(), 0u);
  stream.ClearError();
  // The short read had consumed the five bytes, and clearing the error does not move the position.
  EXPECT_EQ(stream.GetPos(), 5);
}

TEST_F(DosFileStreamTest, MissingFileGivesStatus6WithTheDosCode) {
  DosFileStream stream(files, Text(dir / "missing"), DosFileStream::kOpenRead);
  EXPECT_EQ(stream.Status, kStreamInitError);
  // DOS code 2 is "file not found".
  EXPECT_EQ(stream.ErrorInfo, 2);
  EXPECT_EQ(stream.Handle, -1);
  EXPECT_EQ(stream.GetSize(), -1);
}

TEST_F(DosFileStreamTest, OpensLongNamesWhole) {
  // With 103 characters before the directory is even added, the name is past the 79 that DOS took;
  // a cut name would not find the file.
  std::string name = dir / (std::string(100, 'n') + ".qv");
  testing::WriteFile(name, "abc");
  DosFileStream stream(files, Text(name), DosFileStream::kOpenRead);
  EXPECT_EQ(stream.Status, kStreamOk);
  EXPECT_EQ(stream.GetSize(), 3);
}

TEST_F(DosFileStreamTest, WritesStringsSeeksAndTruncates) {
  {
    // The string takes a length byte and 5 characters, the block 6 more, 12 bytes in all. Cutting
    // at 9 keeps the string and "abc". The inner scope closes the file before its contents are
    // compared.
    DosFileStream stream(files, Text(dir / "OUT.QV"), DosFileStream::kCreate);
    stream.WriteString(Text("hello"));
    stream.WriteBlock("abcdef", 6);
    stream.Seek(-5);
    EXPECT_EQ(stream.GetPos(), 0);
    stream.Seek(9);
    EXPECT_EQ(stream.GetSize(), 12);
    EXPECT_EQ(stream.GetPos(), 9);
    stream.Truncate();
    EXPECT_EQ(stream.GetSize(), 9);
    stream.Seek(0);
    EXPECT_EQ(stream.ReadString().str(), "hello");
    EXPECT_EQ(stream.Status, kStreamOk);
  }
  EXPECT_EQ(*testing::ReadFile(dir / "OUT.QV"), std::string(1, '\x05') + "helloabc");
}

// The hook is a plain function pointer and cannot capture anything, so its findings go into
// globals.
int hookCalls = 0;
int16_t hookSawStatus = 0;
void CountingHook(Stream& stream) {
  ++hookCalls;
  hookSawStatus = stream.Status;
}

TEST_F(DosFileStreamTest, ErrorHookIsCalledAfterEachRecordedError) {
  testing::WriteFile(dir / "one", "1");
  StreamErrorHook = CountingHook;
  DosFileStream stream(files, Text(dir / "one"), DosFileStream::kOpenRead);
  uint8_t buffer[4];
  stream.ReadBlock(buffer, 4);
  // This read fails too, but ReadBlock records nothing while an error is kept. The two calls
  // counted are the first read and the direct Error below.
  stream.ReadBlock(buffer, 4);
  stream.ClearError();
  stream.Error(kStreamSeekError, 0);
  // The hook is global and would otherwise stay set for the tests that follow.
  StreamErrorHook = nullptr;
  EXPECT_EQ(hookCalls, 2);
  EXPECT_EQ(hookSawStatus, kStreamSeekError);
}

class XmsStreamTest : public ::testing::Test {
 protected:
  std::unique_ptr<XmsStream> Make(int32_t size) { return XmsStream::Init(run.host.xmsLink, size); }
  // Without detection Init gives null, and the tests would dereference it.
  void SetUp() override { ASSERT_TRUE(XmsDetect(run.host)); }
  testing::InProcessHost run;
};

TEST_F(XmsStreamTest, CapacityIsRoundedUpToWholeKilobytes) {
  EXPECT_EQ(Make(1)->GetSize(), 1024);
  EXPECT_EQ(Make(1024)->GetSize(), 1024);
  EXPECT_EQ(Make(1025)->GetSize(), 2048);
  // 65536 KB is one more than a 16-bit count of kilobytes can hold.
  EXPECT_EQ(Make(65536 * 1024), nullptr);
}

TEST_F(XmsStreamTest, NoDriverOrNoMemoryGivesNoStream) {
  // XmsDetect is not called on this second host, so its link knows no driver.
  testing::InProcessHost undetected;
  EXPECT_EQ(XmsStream::Init(undetected.host.xmsLink, 10), nullptr);
  // The first stream takes both kilobytes, so even one byte, rounded up to 1 KB, finds no room
  // until the first is destroyed.
  run.xms.SetCapacityKb(2);
  auto first = Make(2048);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Make(1), nullptr);
  first.reset();
  EXPECT_NE(Make(1), nullptr);
}

TEST_F(XmsStreamTest, SeeksUpToTheCapacity) {
  auto stream = Make(1024);
  // The capacity itself is a valid position, the end; one byte further is refused and leaves the
  // position where it was.
  stream->Seek(1024);
  EXPECT_EQ(stream->Status, kStreamOk);
  stream->Seek(1025);
  EXPECT_EQ(stream->Status, kStreamSeekError);
  EXPECT_EQ(stream->ErrorInfo, 0);
  EXPECT_EQ(stream->GetPos(), 1024);  // answers in the error state
}

TEST_F(XmsStreamTest, OddTransfersKeepTheNeighbouringBytes) {
  // Extended memory moves take even lengths only, so an odd count needs its last byte handled
  // apart. The 7 bytes fill 10 to 16; reading 9 to 17 shows the filler intact on both sides.
  auto stream = Make(100);
  std::vector<uint8_t> fill(1024, 0x55);
  stream->WriteBlock(fill.data(), 1024);
  stream->Seek(10);
  EXPECT_EQ(stream->Write("ABCDEFG", 7), 7);
  EXPECT_EQ(stream->GetPos(), 17);
  stream->Seek(9);
  char back[9];
  EXPECT_EQ(stream->Read(back, 9), 9);
  EXPECT_EQ(std::string(back, 9), std::string(1, '\x55') + "ABCDEFG\x55");
  EXPECT_EQ(stream->GetPos(), 18);
}

TEST_F(XmsStreamTest, WritesAreCutAtTheCapacity) {
  auto stream = Make(1024);
  stream->Seek(1021);
  EXPECT_EQ(stream->Write("12345678", 8), 3);
  EXPECT_EQ(stream->GetPos(), 1024);
  // At the capacity the count is cut to 0, so the null buffer is never written to.
  EXPECT_EQ(stream->Read(nullptr, 4), 0);
  stream->Seek(1021);
  stream->WriteBlock("12345678", 8);
  EXPECT_EQ(stream->Status, kStreamWriteError);
  EXPECT_EQ(stream->ErrorInfo, 0);
  stream->ClearError();
  // An odd count that ends at the capacity still moves its last byte.
  stream->Seek(1023);
  EXPECT_EQ(stream->Write("Z", 1), 1);
  stream->Seek(1021);
  char tail[3];
  stream->ReadBlock(tail, 3);
  // "123" was left at 1021 to 1023, and the single "Z" replaced the 3.
  EXPECT_EQ(std::string(tail, 3), "12Z");
  EXPECT_EQ(stream->GetPos(), 1024);
}

TEST(CountingStream, CountsWritesAndSeeks) {
  CountingStream counter;
  counter.WriteBlock("0123456789", 10);
  counter.WriteBlock("01234", 5);
  EXPECT_EQ(counter.GetPos(), 15);
  EXPECT_EQ(counter.GetSize(), 15);
  // The position is the count itself, so seeking back lowers the size: 4 + 6 gives 10, not the 15
  // reached before.
  counter.Seek(4);
  counter.WriteBlock("012345", 6);
  EXPECT_EQ(counter.GetSize(), 10);
}

int ReadsACountingStream(Host&) {
  CountingStream counter;
  char byte;
  // Ends the run inside the call, so the exit code is 255 and not the 0 returned below.
  counter.Read(&byte, 1);
  return 0;
}

TEST(CountingStream, ReadIsTheAbstractCallFailure) {
  testing::InProcessHost run;
  EXPECT_EQ(run.Run(ReadsACountingStream), 255);
  EXPECT_EQ(run.Output(), "Objects: Call to abstract method.\n");
}

TEST(CopyFrom, CopiesInBlocksAndEndsEvenWithoutHeap) {
  testing::InProcessHost run;
  ASSERT_TRUE(XmsDetect(run.host));
  auto source = XmsStream::Init(run.host.xmsLink, 40000);
  std::vector<uint8_t> data(40000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  source->WriteBlock(data.data(), 32768);
  source->WriteBlock(data.data() + 32768, 40000 - 32768);
  // The limits lead to pieces of at most 32768 bytes, of at most 1000, and of 512 from the
  // fallback buffer, where 78 full pieces leave a last one of 64. Used() being 0 afterwards shows
  // that the copy gave its buffer back.
  for (int64_t heapLimit : {int64_t{1} << 20, int64_t{1000}, int64_t{0}}) {
    run.heap.SetLimit(heapLimit);
    auto target = XmsStream::Init(run.host.xmsLink, 40000);
    // Filling the source, and each copy from it, leaves its position at 40000.
    source->Seek(0);
    target->CopyFrom(*source, 40000, run.heap);
    EXPECT_EQ(target->Status, kStreamOk);
    EXPECT_EQ(run.heap.Used(), 0);
    std::vector<uint8_t> copied(40000);
    target->Seek(0);
    target->ReadBlock(copied.data(), 32768);
    target->ReadBlock(copied.data() + 32768, 40000 - 32768);
    EXPECT_EQ(copied, data) << "heap limit " << heapLimit;
  }
  CountingStream counter;
  // A count of 0 skips the loop, so neither stream is read, written or moved.
  counter.CopyFrom(*source, 0, run.heap);
  EXPECT_EQ(counter.GetPos(), 0);
}

}  // namespace
}  // namespace qv
