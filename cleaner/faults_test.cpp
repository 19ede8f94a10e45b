// Every disk-changing operation of a run fails in turn, once or from then on:
// INIT.TMP is always either its old or its new content, a failed rewrite is
// reported and so is one that the disk did not confirm, and a one-time fault
// leaves no temporary file behind. Files that cannot be deleted are named and
// still count; a record that cannot be read stops the run before anything is
// touched.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "cleaner/fixture/game_fixture.h"
#include "cleaner/qvclean.h"
#include "platform/dos_error.h"
#include "platform/faulty_file_system.h"
#include "platform/memory_file_system.h"
#include "tests/support/test_support.h"

namespace qv::cleaner {
namespace {

namespace fixture = cleaner_fixture;

constexpr std::string_view kWarning = "QVCLEAN: Warning - Could not write INIT.TMP.";
const std::string kBanner = "QVCLEAN v1.6 - VGA Planets game directory cleaner\n\n";

std::string CouldNotDelete(const std::string& name) {
  return "QVCLEAN: Warning - Could not delete " + name + ".\n";
}

// A disk on which the files of the given names cannot be deleted, as when
// they are write-protected for the user.
class ProtectedFiles : public MemoryFileSystem {
 public:
  explicit ProtectedFiles(std::set<std::string> names) : names_(std::move(names)) {}
  int Delete(std::string_view path) override {
    std::string_view name = path.substr(path.find_last_of("\\/") + 1);
    if (names_.count(std::string(name))) return kDosAccessDenied;
    return MemoryFileSystem::Delete(path);
  }

 private:
  std::set<std::string> names_;
};

const testing::ReplacementReports kReports = {
    [](const std::string&) { return std::vector<std::string>{std::string(kWarning)}; },
    [](const std::string&) {
      return std::string("QVCLEAN: Warning - INIT.TMP written, but the disk did not confirm it.");
    }};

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
        // A player file that could not be deleted keeps the player recorded.
        bool kept = run.Output().find("Could not delete") != std::string::npos;
        if (kept) {
          EXPECT_EQ(init, oldInit);
        } else if (init == oldInit) {
          EXPECT_TRUE(warned);
        }
        testing::ExpectReplacementsReported(files.Log(), run.Output(), kReports);
        if (mode == FaultyFileSystem::Mode::kOnce) testing::ExpectNoTemporaryFileLeft(disk);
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

// As a user without write access: nothing can be deleted or written. Every
// file is named, and no line claims that the player's files are gone.
TEST(QvcleanUndeletable, FilesThatStayAreNamedAndTheirPlayerRemains) {
  MemoryFileSystem disk;
  SetUpGame(disk);
  FaultyFileSystem files(disk);
  files.FailAt(1, FaultyFileSystem::Mode::kFromThenOn);
  auto before = disk.Files();
  testing::InProcessHost run({"game", "3"}, "", &files);
  EXPECT_EQ(run.Run(RunQvclean), 0);
  std::string expected = kBanner;
  for (const auto& name : fixture::PlayerFileNames(3)) {
    if (disk.Contents("GAME/" + name)) expected += CouldNotDelete(name);
  }
  expected += "2 player's files remain.\n" + std::string(kWarning) + "\n";
  EXPECT_TRUE(testing::SameBytes(expected, run.Output()));
  EXPECT_EQ(disk.Files(), before);
}

// Some files of the named players stay: each is named where it comes, the
// players whose files all went are cleaned, and the others stay recorded, so
// that the closing line and INIT.TMP tell what is left.
TEST(QvcleanUndeletable, APartlyCleanedPlayerStaysInTheRecord) {
  struct Case {
    std::string protectedName;
    std::vector<std::string> args;
    std::string lines;
    std::string init;  // "" when INIT.TMP and CONTROL.DAT are gone
  };
  const std::vector<Case> cases = {
      {"SHIP3.DAT",
       {"game", "3", "5"},
       CouldNotDelete("SHIP3.DAT") +
           "Player 3 files deleted.\nPlayer 5 files deleted.\n1 player's files remain.\n",
       fixture::InitTmpFor({3})},
      {"GEN3.DAT",
       {"game", "3"},
       CouldNotDelete("GEN3.DAT") + "Player 3 files deleted.\n2 player's files remain.\n",
       fixture::InitTmpFor({3, 5})},
      // A player whom INIT.TMP does not record still counts while its files stay.
      {"VCR7.DAT",
       {"game", "3", "5", "7"},
       "Player 3 files deleted.\nPlayer 5 files deleted.\n" + CouldNotDelete("VCR7.DAT") +
           "1 player's files remain.\n",
       fixture::InitTmpFor({})},
      {"CONTROL.DAT",
       {"game", "3", "5"},
       "Player 3 files deleted.\nPlayer 5 files deleted.\n" + CouldNotDelete("CONTROL.DAT") +
           "No player data files remain.\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.protectedName);
    ProtectedFiles disk({c.protectedName});
    SetUpGame(disk);
    disk.AddFile("GAME/VCR7.DAT", "VCR7.DAT");
    testing::InProcessHost run(c.args, "", &disk);
    EXPECT_EQ(run.Run(RunQvclean), 0);
    EXPECT_TRUE(testing::SameBytes(kBanner + c.lines, run.Output()));
    const std::string& name = c.protectedName;
    EXPECT_EQ(disk.Contents("GAME/" + name),
              std::optional<std::string>(name == "CONTROL.DAT" ? fixture::ControlDat() : name));
    EXPECT_EQ(disk.Contents("GAME/INIT.TMP").value_or(""), c.init);
  }
}

// The disk does not confirm the deletions: INIT.TMP, which would say that
// their players are gone, is neither rewritten nor deleted (nor CONTROL.DAT
// with it), and the run says so.
TEST(QvcleanUnconfirmedDeletions, KeepTheRecordAsItWas) {
  const struct {
    std::vector<std::string> args;
    std::string lines;
  } cases[] = {
      {{"game", "3"}, "Player 3 files deleted.\n1 player's files remain.\n"},
      {{"game", "3", "5"}, "Player 3 files deleted.\nPlayer 5 files deleted.\n"},
  };
  for (const auto& c : cases) {
    // The first directory sync, by its count among the operations that
    // change the disk (the openings in the log are not counted).
    uint64_t firstSync = 0;
    {
      MemoryFileSystem disk;
      SetUpGame(disk);
      FaultyFileSystem files(disk);
      testing::InProcessHost run(c.args, "", &files);
      run.Run(RunQvclean);
      for (const auto& op : files.Log()) {
        if (op.kind == FaultyFileSystem::Kind::kOpen) continue;
        ++firstSync;
        if (op.kind == FaultyFileSystem::Kind::kSyncDirectory) break;
      }
    }
    MemoryFileSystem disk;
    SetUpGame(disk);
    FaultyFileSystem files(disk);
    files.FailAt(firstSync, FaultyFileSystem::Mode::kOnce);
    testing::InProcessHost run(c.args, "", &files);
    EXPECT_EQ(run.Run(RunQvclean), 0);
    std::string ending = c.args.size() > 2 ? "No player data files remain.\n" : "";
    EXPECT_TRUE(testing::SameBytes(kBanner + c.lines + std::string(kWarning) + "\n" + ending,
                                   run.Output()));
    EXPECT_EQ(disk.Contents("GAME/INIT.TMP"), fixture::InitTmpFor({3, 5}));
    EXPECT_EQ(disk.Contents("GAME/CONTROL.DAT"), fixture::ControlDat());
    EXPECT_FALSE(disk.Contents("GAME/SHIP3.DAT"));
  }
}

// INIT.TMP that cannot be read leaves the players left unknown: the run says
// so and deletes nothing, rather than count every player as absent and
// delete the record of the others with CONTROL.DAT. A read that comes up
// short is asked again, so it changes nothing.
TEST(QvcleanReadFaults, ARecordThatCannotBeReadStopsTheRunUntouched) {
  using Fault = FaultyFileSystem::ReadFault;
  for (Fault fault : {Fault::kError, Fault::kShort}) {
    MemoryFileSystem disk;
    SetUpGame(disk);
    auto before = disk.Files();
    FaultyFileSystem files(disk);
    files.FailReadAt(1, FaultyFileSystem::Mode::kOnce, fault);
    testing::InProcessHost run({"game", "3"}, "", &files);
    EXPECT_EQ(run.Run(RunQvclean), 0);
    EXPECT_EQ(files.ReadFailures(), 1u);
    if (fault == Fault::kError) {
      EXPECT_TRUE(testing::SameBytes(kBanner + "QVCLEAN: Error - Could not read INIT.TMP.\n",
                                     run.Output()));
      EXPECT_EQ(disk.Files(), before);
    } else {
      EXPECT_TRUE(testing::SameBytes(
          kBanner + "Player 3 files deleted.\n1 player's files remain.\n", run.Output()));
      EXPECT_EQ(disk.Contents("GAME/INIT.TMP"), fixture::InitTmpFor({5}));
    }
  }
}

}  // namespace
}  // namespace qv::cleaner
