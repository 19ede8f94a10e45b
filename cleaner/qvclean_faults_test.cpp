// Every disk-changing operation of a run fails in turn, once or from then on:
// INIT.TMP is always either its old or its new content, a failed rewrite is
// reported, and a one-time fault leaves no temporary file behind.
#include <gtest/gtest.h>

#include <map>

#include "cleaner/fixture/game_fixture.h"
#include "cleaner/qvclean.h"
#include "platform/faulty_file_system.h"
#include "platform/memory_file_system.h"
#include "tests/support/test_support.h"

namespace qv::cleaner {
namespace {

namespace fixture = cleaner_fixture;

constexpr std::string_view kWarning = "QVCLEAN: Warning - Could not write INIT.TMP.";

void SetUpGame(MemoryFileSystem& disk) {
  for (int player : {3, 5}) {
    for (const auto& name : fixture::UnpackedFileNames(player)) disk.AddFile("GAME/" + name, name);
  }
  disk.AddFile("GAME/INIT.TMP", fixture::InitTmpFor({3, 5}));
  disk.AddFile("GAME/CONTROL.DAT", fixture::ControlDat());
}

TEST(QvcleanFaults, InitTmpIsOldOrNewWhicheverOperationFails) {
  const std::string oldInit = fixture::InitTmpFor({3, 5});
  const std::string newInit = fixture::InitTmpFor({5});
  testing::SweepFaults(
      SetUpGame, [&](MemoryFileSystem& disk, FaultyFileSystem& files, FaultyFileSystem::Mode mode) {
        testing::InProcessHost run({"game", "3"}, "", &files);
        EXPECT_EQ(run.Run(RunQvclean), 0);
        std::string init = disk.Contents("GAME/INIT.TMP").value_or("<missing>");
        bool warned = run.Output().find(kWarning) != std::string::npos;
        EXPECT_TRUE(init == oldInit || init == newInit) << init.size() << " bytes";
        if (init == oldInit) {
          EXPECT_TRUE(warned);
        }
        if (mode == FaultyFileSystem::Mode::kOnce) {
          EXPECT_FALSE(disk.Contents(TemporaryNameFor("GAME/INIT.TMP")).has_value());
        }
      });
}

// A whole run on a disk that fills up at every point in turn: the files it
// deletes are gone as they would be, every other file is as it was or as a
// run with room leaves it, and nothing else appears.
TEST(QvcleanFaults, ADiskThatFillsUpLeavesOldOrNewFiles) {
  MemoryFileSystem initial;
  SetUpGame(initial);
  size_t used = 0;
  for (const auto& [name, bytes] : initial.Files()) used += bytes.size();
  std::map<std::string, std::string> after;
  {
    MemoryFileSystem disk;
    SetUpGame(disk);
    testing::InProcessHost run({"game", "3"}, "", &disk);
    ASSERT_EQ(run.Run(RunQvclean), 0);
    after = disk.Files();
  }
  for (size_t room = 0;; ++room) {
    MemoryFileSystem disk;
    SetUpGame(disk);
    disk.SetDiskSize(used + room);
    testing::InProcessHost run({"game", "3"}, "", &disk);
    EXPECT_EQ(run.Run(RunQvclean), 0);
    SCOPED_TRACE(std::to_string(room) + " bytes free: " + run.Output());
    auto now = disk.Files();
    if (now == after) break;
    for (const auto& [name, bytes] : now) {
      bool isOld = initial.Contents(name) == bytes;
      bool isNew = after.count(name) && after.at(name) == bytes;
      EXPECT_TRUE(isOld || isNew) << name;
      if (!after.count(name)) ADD_FAILURE() << name << " should be deleted";
    }
    EXPECT_NE(run.Output().find(kWarning), std::string::npos);
    ASSERT_LT(room, 10000u);
  }
}

}  // namespace
}  // namespace qv::cleaner
