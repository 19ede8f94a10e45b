// The layers over a DOS file stream answer as the file stream itself does, in
// far fewer DOS calls: reading ahead gives the same bytes, counts, errors and
// positions whatever the file's length; writing behind leaves the bytes that
// writing each piece at once leaves, and a failed write shows at the flush.
#include "common/buffered_streams.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/dos_error.h"
#include "platform/faulty_file_system.h"
#include "platform/forwarding_file_system.h"
#include "platform/memory_file_system.h"
#include "tests/support/test_support.h"

namespace qv {
namespace {

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 13 + i / 509);
  return bytes;
}

// A file system that counts the reads and can refuse every one of them, as a
// damaged disk does.
class CountingFiles : public MemoryFileSystem {
 public:
  int Read(Handle handle, void* buffer, size_t count, size_t& done) override {
    ++reads;
    if (failing && count > 0) return kDosReadFault;
    return MemoryFileSystem::Read(handle, buffer, count, done);
  }
  int reads = 0;
  bool failing = false;
};

// The answers of a stream to a fixed mix of seeks, block reads, string reads,
// position queries and cleared errors.
std::string Answers(Stream& stream) {
  std::mt19937 random(17);
  std::string answers;
  for (int step = 0; step < 400; ++step) {
    switch (random() % 6) {
      case 0:
        stream.Seek(static_cast<int32_t>(random() % 90000) - 100);
        break;
      case 1:
        answers += "p" + std::to_string(stream.GetPos());
        break;
      case 2:
        answers += "[" + stream.ReadString().str() + "]";
        break;
      case 3:
        stream.ClearError();
        break;
      default: {
        // Mostly small pieces, now and then one of a block or more.
        std::string buffer(random() % 8 == 0 ? 20000 + random() % 30000 : random() % 400, 'x');
        stream.ReadBlock(buffer.data(), static_cast<uint16_t>(buffer.size()));
        answers += "r" + buffer;
      }
    }
    answers += "s" + std::to_string(stream.Status) + "/" + std::to_string(stream.ErrorInfo);
  }
  return answers;
}

TEST(ReadAheadStream, AnswersAsTheFileStreamInFewerReads) {
  for (size_t size : {0, 1, 5000, 16384, 16385, 70001}) {
    for (bool failing : {false, true}) {
      for (size_t blocks : {size_t{1}, ReadAheadStream::kBlockCount}) {
        CountingFiles files;
        files.AddFile("CHART1.QV", Pattern(size));
        files.failing = failing;
        DosFileStream plain(files, Text("CHART1.QV"), DosFileStream::kOpenRead);
        std::string expected = Answers(plain);
        ReadAheadStream ahead(
            std::make_unique<DosFileStream>(files, Text("CHART1.QV"), DosFileStream::kOpenRead),
            ReadAheadStream::PositionInError::kMinusOne, blocks);
        EXPECT_EQ(Answers(ahead), expected) << size << " " << failing << " " << blocks;
      }
    }
  }
}

// An extended memory stream over the bytes, each stream its own block.
std::unique_ptr<XmsStream> InExtendedMemory(XmsLink& link, const std::string& bytes) {
  auto stream = XmsStream::Init(link, static_cast<int32_t>(bytes.size()));
  for (size_t done = 0; done < bytes.size(); done += 30000) {
    size_t n = std::min<size_t>(30000, bytes.size() - done);
    stream->WriteBlock(bytes.data() + done, static_cast<uint16_t>(n));
  }
  stream->Seek(0);
  return stream;
}

// The same stream without what it holds in memory: it is read by copy. Its
// error state is the stream's (a cleared error clears the stream's too).
class Unheld : public Stream {
 public:
  explicit Unheld(std::unique_ptr<Stream> stream) : stream_(std::move(stream)) {}
  uint16_t Read(void* buffer, uint16_t count) override {
    Take();
    uint16_t done = stream_->Read(buffer, count);
    Give();
    return done;
  }
  void Seek(int32_t position) override {
    Take();
    stream_->Seek(position);
    Give();
  }
  int32_t GetPos() override { return stream_->GetPos(); }

 private:
  void Take() {
    if (Status == kStreamOk) stream_->ClearError();
  }
  void Give() {
    Status = stream_->Status;
    ErrorInfo = stream_->ErrorInfo;
  }
  std::unique_ptr<Stream> stream_;
};

TEST(ReadAheadStream, ReadsExtendedMemoryInPlaceAsItWouldByCopy) {
  testing::InProcessHost run;
  ASSERT_TRUE(XmsDetect(run.host));
  // Capacities of a kilobyte, of exactly one block, just past one, and of
  // several blocks with a partial last one.
  for (size_t size : {1, 1024, 16384, 16385, 70001}) {
    std::string bytes = Pattern(size);
    ReadAheadStream copied(std::make_unique<Unheld>(InExtendedMemory(run.host.xmsLink, bytes)),
                           ReadAheadStream::PositionInError::kPosition);
    std::string expected = Answers(copied);
    std::unique_ptr<XmsStream> memory = InExtendedMemory(run.host.xmsLink, bytes);
    uint16_t handle = memory->Handle;
    ReadAheadStream lent(std::move(memory), ReadAheadStream::PositionInError::kPosition);
    // (EXPECT_EQ would print megabytes.)
    EXPECT_TRUE(Answers(lent) == expected) << size;
    lent.ClearError();
    lent.Seek(0);
    uint8_t first = 0;
    lent.ReadBlock(&first, 1);
    // What is left of the block is the driver's own memory.
    EXPECT_EQ(lent.Held().data(), run.xms.View(handle, 1).data());
  }
}

TEST(ReadAheadStream, ReadsAFileFieldByFieldInABlockAtATime) {
  CountingFiles files;
  files.AddFile("CHART1.QV", Pattern(100000));
  ReadAheadStream ahead(
      std::make_unique<DosFileStream>(files, Text("CHART1.QV"), DosFileStream::kOpenRead));
  uint8_t field[6];
  for (int32_t at = 0; at + 6 <= 100000; at += 6) {
    ahead.Seek(at);
    ahead.ReadBlock(field, at % 12 == 0 ? 6 : 2);
  }
  EXPECT_EQ(ahead.Status, kStreamOk);
  // 100000 bytes in blocks of 16384, and the read behind the short last block
  // that finds the end of the file.
  EXPECT_EQ(files.reads, 8);
}

TEST(WriteBehindStream, LeavesTheBytesOfDirectWritesInBlocks) {
  std::mt19937 random(8);
  MemoryFileSystem memory;
  FaultyFileSystem files(memory);
  std::string model;
  {
    DosFileStream file(files, Text("CHART.QV"), DosFileStream::kCreate);
    WriteBehindStream stream(files, file.Handle);
    int32_t position = 0;
    for (int step = 0; step < 3000; ++step) {
      if (step % 50 == 0) {
        position = static_cast<int32_t>(random() % (model.size() + 100));
        stream.Seek(position);
      }
      EXPECT_EQ(stream.GetPos(), position);
      std::string piece = Pattern(1 + random() % (step % 100 == 0 ? 60000 : 120));
      stream.WriteBlock(piece.data(), static_cast<uint16_t>(piece.size()));
      if (model.size() < position + piece.size()) model.resize(position + piece.size(), '\0');
      model.replace(static_cast<size_t>(position), piece.size(), piece);
      position += static_cast<int32_t>(piece.size());
    }
    stream.Flush();
    EXPECT_EQ(stream.Status, kStreamOk);
  }
  EXPECT_TRUE(memory.Contents("CHART.QV") == model);
  // 3000 pieces in a few dozen writes: one per block, and one more where a
  // seek leaves the bytes held.
  EXPECT_LT(files.Operations(), 150u);
}

TEST(WriteBehindStream, AFailedWriteOfTheTargetIsItsErrorAfterTheFlush) {
  MemoryFileSystem memory;
  FaultyFileSystem files(memory);
  DosFileStream file(files, Text("CHART.QV"), DosFileStream::kCreate);
  WriteBehindStream stream(files, file.Handle);
  files.FailAt(files.Operations() + 1, FaultyFileSystem::Mode::kOnce);
  std::string record = Pattern(100);
  for (int i = 0; i < 10; ++i) stream.WriteBlock(record.data(), 100);
  EXPECT_EQ(stream.Status, kStreamOk);
  stream.Flush();
  EXPECT_EQ(stream.Status, kStreamWriteError);
  EXPECT_EQ(stream.Write(record.data(), 100), 0);
  EXPECT_EQ(stream.GetPos(), -1);
}

// A refused seek is the seek error, with the file system's code.
TEST(WriteBehindStream, AFailedSeekOfTheFileIsItsSeekError) {
  struct NoSeeks : ForwardingFileSystem {
    using ForwardingFileSystem::ForwardingFileSystem;
    int Seek(Handle, int64_t, SeekOrigin, int64_t&) override { return kDosSeekError; }
  };
  MemoryFileSystem memory;
  NoSeeks files(memory);
  DosFileStream file(files, Text("CHART.QV"), DosFileStream::kCreate);
  WriteBehindStream stream(files, file.Handle);
  std::string record = Pattern(100);
  stream.WriteBlock(record.data(), 100);
  stream.Seek(500);
  stream.WriteBlock(record.data(), 100);
  EXPECT_EQ(stream.Status, kStreamOk);
  stream.Flush();
  EXPECT_EQ(stream.Status, kStreamSeekError);
  EXPECT_EQ(stream.ErrorInfo, kDosSeekError);
  EXPECT_EQ(memory.Contents("CHART.QV"), record);
}

}  // namespace
}  // namespace qv
