// The result file read from memory answers every seek and read as the file
// read piece by piece does, whatever part of it is cut; the data files
// collected in memory end up with the bytes that writing each piece at once
// would leave, in few write calls.
#include "unpacker/result_io.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/faulty_file_system.h"
#include "platform/memory_file_system.h"
#include "tests/support/test_support.h"

namespace qv::unpacker {
namespace {

struct Disk {
  MemoryFileSystem files;
  testing::InProcessHost host{{}, "", &files};
  RunState run{host.host};
};

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

// What a reader answers to a fixed sequence of seeks and reads.
std::string Answers(const std::string& file, int64_t wholeFileLimit) {
  Disk disk;
  disk.files.AddFile("PLAYER1.RST", file);
  FileSystem::Handle handle;
  EXPECT_EQ(disk.files.Open("PLAYER1.RST", OpenAccess::kReadOnly, handle), 0);
  std::string answers;
  {
    ResultReader reader(disk.run, handle, wholeFileLimit);
    std::mt19937 random(99);
    for (int step = 0; step < 200; ++step) {
      if (step % 3 == 0) reader.SeekTo(static_cast<int64_t>(random() % 1200) - 100);
      std::string buffer(random() % 300, '\xEE');
      size_t done = step % 2 == 0
                        ? reader.ReadSome(buffer.data(), buffer.size())
                        : (reader.ReadExactly(buffer.data(), buffer.size()) ? buffer.size() : 0);
      answers += std::to_string(done) + (disk.run.resultError ? "!" : ".");
      answers += buffer.substr(0, done);
    }
  }
  disk.files.Close(handle);
  return answers;
}

TEST(ResultReader, InMemoryAnswersAsPieceByPieceForEveryCut) {
  std::string file = Pattern(1000);
  for (size_t size = 0; size <= file.size(); size += 37) {
    std::string cut = file.substr(0, size);
    EXPECT_EQ(Answers(cut, ResultReader::kWholeFileLimit), Answers(cut, -1)) << size;
  }
}

// Writes of every kind: appends, rewrites of what is held, jumps back and
// beyond the end, reads between; the model writes each piece at once.
TEST(OutputFile, CollectedWritesLeaveTheBytesOfDirectWrites) {
  std::mt19937 random(5);
  for (int round = 0; round < 50; ++round) {
    Disk disk;
    std::string model;
    int64_t next = 0;
    {
      OutputFile out(disk.run, "DATA.DAT");
      ASSERT_TRUE(out.Create());
      for (int step = 0; step < 40; ++step) {
        std::string piece = Pattern(random() % 200 + (step % 10 == 0 ? 300000 : 0));
        auto offset = static_cast<int64_t>(random() % (model.size() + 50));
        if (step % 4 == 0) {
          uint8_t word[2] = {};
          size_t got = out.ReadAt(0, word, sizeof word);
          EXPECT_EQ(got, std::min<size_t>(2, model.size()));
          if (got == 2) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(word), 2), model.substr(0, 2));
          }
        }
        if (step % 3 == 0) {
          ASSERT_TRUE(out.Write(piece.data(), piece.size()));
          offset = next;
        } else {
          ASSERT_TRUE(out.WriteAt(offset, piece.data(), piece.size()));
        }
        if (model.size() < offset + piece.size()) model.resize(offset + piece.size(), '\0');
        model.replace(static_cast<size_t>(offset), piece.size(), piece);
        next = offset + static_cast<int64_t>(piece.size());
      }
      if (round % 2 == 0) {
        EXPECT_TRUE(out.Close());  // otherwise the destructor writes
      }
    }
    EXPECT_EQ(disk.files.Contents("DATA.DAT"), model) << round;
  }
}

TEST(OutputFile, ADataFileGoesToTheDiskInOneWriteAndAFailedOneIsNoted) {
  for (bool fail : {false, true}) {
    MemoryFileSystem memory;
    FaultyFileSystem files(memory);
    testing::InProcessHost host({}, "", &files);
    RunState run(host.host);
    OutputFile out(run, "SHIP1.DAT");
    ASSERT_TRUE(out.Create());
    files.FailAt(fail ? 2 : 0, FaultyFileSystem::Mode::kOnce);  // the create was the first
    for (int record = 0; record < 500; ++record) out.Write("0123456789", 10);
    EXPECT_EQ(out.Close(), !fail);
    // Create, one write, the sync (skipped after a failure) and the close.
    EXPECT_EQ(files.Operations(), fail ? 3u : 4u);
    EXPECT_EQ(run.unwrittenFile, fail ? "SHIP1.DAT" : "");
  }
}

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
}  // namespace qv::unpacker
