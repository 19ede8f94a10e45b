// The data files collected in memory end up with the bytes that writing each
// piece at once would leave, in few write calls.
#include "unpacker/output_file.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/faulty_file_system.h"
#include "platform/memory_file_system.h"
#include "unpacker/test_util.h"

namespace qv::unpacker {
namespace {

using testing::Pattern;

// Writes of every kind: appends, rewrites of what is held, jumps back and
// beyond the end, reads between; the model writes each piece at once.
TEST(OutputFile, CollectedWritesLeaveTheBytesOfDirectWrites) {
  std::mt19937 random(5);
  for (int round = 0; round < 50; ++round) {
    testing::MemoryRun disk;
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

}  // namespace
}  // namespace qv::unpacker
