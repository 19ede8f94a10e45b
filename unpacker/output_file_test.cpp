// The data files collected in memory end up with the bytes that writing each
// piece at once would leave, in few write calls.
#include "unpacker/output_file.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "platform/dos_error.h"
#include "platform/faulty_file_system.h"
#include "platform/memory_file_system.h"
#include "unpacker/test_support.h"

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
      UnpackStatus status;
      OutputFile out(disk.run, status, "DATA.DAT");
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
    UnpackStatus status;
    OutputFile out(run, status, "SHIP1.DAT");
    ASSERT_TRUE(out.Create());
    files.FailAt(fail ? 2 : 0, FaultyFileSystem::Mode::kOnce);  // the create was the first
    for (int record = 0; record < 500; ++record) out.Write("0123456789", 10);
    EXPECT_EQ(out.Close(), !fail);
    run.SyncDataFiles(status);
    // Create, one write, the sync (skipped after a failure) and the close.
    EXPECT_EQ(files.Operations(), fail ? 3u : 4u);
    EXPECT_EQ(status.unwrittenFile, fail ? "SHIP1.DAT" : "");
  }
}

// The data files of a result file are synced after the last of them is
// written, one after another, so that the disk takes their data in one go; a
// failed sync or close is the unwritten file. Without erasing too: the
// player's entries in the state files follow them.
TEST(OutputFile, TheDataFilesOfAResultFileAreSyncedTogetherAfterTheLastWrite) {
  using Kind = FaultyFileSystem::Kind;
  struct Case {
    bool erase;
    uint64_t failAt;  // 0, or the operation to fail
    std::string unwritten;
  };
  const std::vector<std::pair<Kind, std::string>> batched = {
      {Kind::kCreate, "SHIP1.DAT"}, {Kind::kWrite, "SHIP1.DAT"}, {Kind::kCreate, "GEN1.DAT"},
      {Kind::kWrite, "GEN1.DAT"},   {Kind::kSync, "SHIP1.DAT"},  {Kind::kClose, "SHIP1.DAT"},
      {Kind::kSync, "GEN1.DAT"},    {Kind::kClose, "GEN1.DAT"},
  };
  for (const Case& c : std::vector<Case>{{true, 0, ""},
                                         {true, 7, "GEN1.DAT"},
                                         {true, 6, "SHIP1.DAT"},
                                         {false, 0, ""},
                                         {false, 5, "SHIP1.DAT"}}) {
    MemoryFileSystem memory;
    FaultyFileSystem files(memory);
    testing::InProcessHost host({}, "", &files);
    RunState run(host.host);
    run.settings.eraseResultFiles = c.erase;
    files.FailAt(c.failAt, FaultyFileSystem::Mode::kOnce);
    UnpackStatus status;
    for (const char* name : {"SHIP1.DAT", "GEN1.DAT"}) {
      OutputFile out(run, status, name);
      ASSERT_TRUE(out.Create());
      out.Write("data", 4);
      EXPECT_TRUE(out.Close());
    }
    EXPECT_EQ(run.unsynced.size(), 2u);
    run.SyncDataFiles(status);
    EXPECT_TRUE(run.unsynced.empty());
    EXPECT_EQ(status.unwrittenFile, c.unwritten) << c.failAt;
    std::vector<std::pair<Kind, std::string>> log;
    for (const auto& op : files.Log()) log.emplace_back(op.kind, op.name);
    EXPECT_EQ(log, batched) << c.failAt;
    EXPECT_EQ(memory.Contents("GEN1.DAT"), "data");
  }
}

// A run that stops before its data files are synced closes them all the same.
TEST(OutputFile, UnsyncedDataFilesAreClosedWhenTheRunEnds) {
  MemoryFileSystem memory;
  testing::InProcessHost host({}, "", &memory);
  {
    RunState run(host.host);
    UnpackStatus status;
    OutputFile out(run, status, "SHIP1.DAT");
    ASSERT_TRUE(out.Create());
    EXPECT_TRUE(out.Close());
    ASSERT_EQ(run.unsynced.size(), 1u);
  }
  FileSystem::Handle handle;
  memory.SetHandleLimit(1);
  EXPECT_EQ(memory.Open("SHIP1.DAT", OpenAccess::kReadOnly, handle), kDosOk);
  memory.Close(handle);
}

}  // namespace
}  // namespace qv::unpacker
