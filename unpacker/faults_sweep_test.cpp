// Every disk-changing operation of a run fails in turn, once or from then on:
// a result file is erased only after every data file made from it was written,
// synced and its directory synced; the state files are old or new, never
// partial; a failed sync is never followed by the use of its file; every
// failure of a replacement is reported, and no success is reported as one;
// and a one-time fault leaves no temporary file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "platform/faulty_file_system.h"
#include "platform/memory_file_system.h"
#include "tests/support/test_support.h"
#include "unpacker/fixture/result_file_builder.h"
#include "unpacker/qvsplit.h"
#include "unpacker/test_support.h"

namespace qv::unpacker {
namespace {

using Kind = FaultyFileSystem::Kind;
using Mode = FaultyFileSystem::Mode;
using Operation = FaultyFileSystem::Operation;

struct Scenario {
  std::vector<std::string> args;
  std::map<std::string, std::string> files;  // the game directory before the run
  std::vector<std::string> stateFiles;
};

std::string Upper(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (char& c : name) c = c == '\\' ? '/' : c;
  return name;
}

bool IsResultFile(const std::string& name) { return Upper(name).ends_with(".RST"); }

// The erasure rule, read from the log: since the result file was opened,
// every file the run created or wrote had no failed operation, was synced
// after its last write, and the directory was synced after that. The
// player's entries in INIT.TMP (option D or not) come after the same syncs;
// only a file that could not be made is left out there, and its result file
// stays.
void ExpectResultFilesErasedOnlyWhenDataIsOnDisk(const std::vector<Operation>& log) {
  size_t segmentStart = 0;
  for (size_t i = 0; i < log.size(); ++i) {
    const Operation& at = log[i];
    if (at.kind == Kind::kOpen && IsResultFile(at.name)) segmentStart = i + 1;
    bool erasure = at.kind == Kind::kDelete && !at.failed && IsResultFile(at.name);
    bool entries = at.kind == Kind::kRename && !at.failed && Upper(at.target).ends_with("INIT.TMP");
    if (!erasure && !entries) continue;
    std::map<std::string, size_t> lastWrite, lastSync;
    std::set<std::string> failed;
    size_t lastDirectorySync = 0;
    bool directorySynced = false;
    for (size_t j = segmentStart; j < i; ++j) {
      const Operation& op = log[j];
      std::string name = Upper(op.name);
      if (op.kind == Kind::kSyncDirectory) {
        if (!op.failed) {
          directorySynced = true;
          lastDirectorySync = j;
        }
      } else if (op.kind != Kind::kDelete) {  // stale files: failures are ignored
        if (op.failed) failed.insert(name);
        if (op.kind == Kind::kCreate || op.kind == Kind::kWrite) lastWrite[name] = j;
        if (op.kind == Kind::kSync && !op.failed) lastSync[name] = j;
      }
    }
    const std::string what = erasure ? at.name + " erased" : "entries stored";
    for (const auto& [name, written] : lastWrite) {
      if (name.ends_with(".QVNEW")) continue;  // renamed into place, checked as a state file
      if (entries && failed.count(name)) continue;
      EXPECT_FALSE(failed.count(name)) << what << " after a failed operation on " << name;
      ASSERT_TRUE(lastSync.count(name)) << name << " never synced before " << what;
      EXPECT_GT(lastSync[name], written) << name << " written after its sync";
      if (erasure) {
        EXPECT_TRUE(directorySynced && lastDirectorySync > lastSync[name])
            << "directory not synced before " << what;
      }
    }
  }
}

// What the unpacking of an erased result file wrote is never changed in
// place later in the run, so that a power loss at any instant leaves it
// whole: a later player's RACE.NM replaces the earlier one in one step.
void ExpectErasedPlayersFilesOnlyReplacedWhole(const std::vector<Operation>& log) {
  std::set<std::string> written, erased;  // written since the result file was opened
  for (const Operation& op : log) {
    std::string name = Upper(op.name);
    if (IsResultFile(name)) {
      if (op.kind == Kind::kOpen) written.clear();
      if (op.kind == Kind::kDelete && !op.failed) erased.insert(written.begin(), written.end());
      continue;
    }
    if (op.kind == Kind::kRename && !op.failed) written.insert(Upper(op.target));
    if (op.kind != Kind::kCreate && op.kind != Kind::kWrite && op.kind != Kind::kDelete) continue;
    if (name.ends_with(".QVNEW")) continue;  // a replacement, renamed into place once whole
    EXPECT_FALSE(erased.count(name))
        << name << ", made from an erased result file, changed in place";
    if (op.kind != Kind::kDelete) written.insert(name);
  }
}

// Every erasure of a result file is followed by a sync of the directory
// before the run ends, however it ends: an erased result file must not come
// back after a power loss.
void ExpectErasuresSynced(const std::vector<Operation>& log) {
  std::string unsynced;
  for (const Operation& op : log) {
    if (op.kind == Kind::kSyncDirectory) unsynced.clear();
    if (op.kind == Kind::kDelete && !op.failed && IsResultFile(op.name)) unsynced = op.name;
  }
  EXPECT_EQ(unsynced, "") << "erased, and the directory not synced after it";
}

// A file whose sync failed is never renamed into place afterwards.
void ExpectNoUseAfterFailedSync(const std::vector<Operation>& log) {
  std::set<std::string> failedSyncs;
  for (const Operation& op : log) {
    // A name made anew (the temporary file of the next player) is another file.
    if (op.kind == Kind::kCreate) failedSyncs.erase(Upper(op.name));
    if (op.kind == Kind::kSync && op.failed) failedSyncs.insert(Upper(op.name));
    if (op.kind == Kind::kRename && !op.failed) {
      EXPECT_FALSE(failedSyncs.count(Upper(op.name))) << op.name << " renamed after a failed sync";
    }
  }
}

bool IsRaceNames(const std::string& target) { return Upper(target).ends_with("/RACE.NM"); }

// A state file that cannot be written is warned about; CONTRLn.DAT (option W)
// is a data file, whose failure is fatal. The messages show the name in its
// DOS form. RACE.NM, which players share, is a file of the Winplan section,
// whose failure has the section's message; when the directory is not
// confirmed, its player's result file stays.
const testing::ReplacementReports kReports = {
    [](const std::string& target) {
      if (IsRaceNames(target)) {
        return std::vector<std::string>{"ERROR: Error unpacking Windows part of RST file."};
      }
      std::string shown = AsciiUpperCase(target);
      return std::vector<std::string>{"WARNING: Can't write " + shown + ".",
                                      "FATAL: Can't write " + shown + "."};
    },
    [](const std::string& target) {
      if (IsRaceNames(target)) return std::string(": Error!");
      return "WARNING: " + AsciiUpperCase(target) + " written, but the disk did not confirm it.";
    },
    IsRaceNames};

const std::vector<std::string> kStateFiles = {"GAME/CONTROL.DAT", "GAME/INIT.TMP"};

// Every file of the disk, by its upper-case name.
std::map<std::string, std::string> UpperFiles(const MemoryFileSystem& disk) {
  std::map<std::string, std::string> files;
  for (const auto& [name, bytes] : disk.Files()) files[Upper(name)] = bytes;
  return files;
}

// After a run that left files neither as they were `before` nor as a run with
// room leaves them (`withRoom`), QVSPLIT runs once more on the disk, now with
// room: every file but the state files becomes as the run with room leaves
// it (a temporary file that could not be deleted is left to its own check).
// Returns how many such files there were.
int ExpectRepairedByARunWithRoom(MemoryFileSystem& disk, const std::vector<std::string>& args,
                                 const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& withRoom,
                                 const std::vector<std::string>& stateFiles) {
  int cut = 0;
  for (const auto& [name, bytes] : UpperFiles(disk)) {
    auto old = before.find(name);
    auto made = withRoom.find(name);
    cut += std::find(stateFiles.begin(), stateFiles.end(), name) == stateFiles.end() &&
           !name.ends_with(".QVNEW") && (old == before.end() || old->second != bytes) &&
           (made == withRoom.end() || made->second != bytes);
  }
  if (cut == 0) return 0;
  disk.SetDiskSize(SIZE_MAX);
  testing::InProcessHost run(args, "", &disk);
  EXPECT_EQ(run.Run(RunQvsplit), 0);
  testing::ExpectRepaired(UpperFiles(disk), withRoom, stateFiles, run.Output());
  return cut;
}

// The files that players share, besides the state files: each Winplan
// result file replaces RACE.NM.
const std::string kRaceNames = "GAME/RACE.NM";

// The state files and RACE.NM: never behind an erased result file, as the
// run goes through the players.
std::vector<std::string> WithRaceNames(std::vector<std::string> stateFiles) {
  stateFiles.push_back(kRaceNames);
  return stateFiles;
}

bool ErasesResultFiles(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg[0] == '/' && Upper(arg).find('D') != std::string::npos) return false;
  }
  return true;
}

void Sweep(const Scenario& scenario) {
  // The run without faults gives the new content of every state file.
  auto setUp = [&](MemoryFileSystem& disk) {
    for (const auto& [name, bytes] : scenario.files) disk.AddFile(name, bytes);
  };
  std::map<std::string, std::optional<std::string>> oldState, newState;
  std::map<std::string, std::string> after;
  const auto versions = testing::StateVersions(scenario.args, scenario.files, scenario.stateFiles);
  const auto shared = WithRaceNames(scenario.stateFiles);
  const auto states = testing::StatesAfterEachPlayer(scenario.args, scenario.files, shared);
  {
    MemoryFileSystem disk;
    setUp(disk);
    testing::InProcessHost run(scenario.args, "", &disk);
    ASSERT_EQ(run.Run(RunQvsplit), 0);
    after = UpperFiles(disk);
    for (const auto& name : scenario.stateFiles) {
      newState[name] = disk.Contents(name);
      auto old = scenario.files.find(name);
      if (old != scenario.files.end()) oldState[name] = old->second;
      ASSERT_NE(newState[name], oldState[name]) << name << " is not rewritten by the run";
    }
  }
  testing::SweepFaults(setUp, [&](MemoryFileSystem& disk, FaultyFileSystem& files, Mode mode) {
    testing::InProcessHost run(scenario.args, "", &files);
    int exitCode = run.Run(RunQvsplit);
    EXPECT_TRUE(exitCode == 0 || exitCode == 1) << run.Output();
    std::string output = run.Output();
    for (const auto& name : scenario.stateFiles) {
      auto now = disk.Contents(name);
      EXPECT_TRUE(versions.at(name).count(now))
          << name << " is neither old nor new: " << now.value_or("<missing>").size() << " bytes";
      // A run that went to the end says which state file it could not write.
      if (now != newState[name] && output.ends_with("unpacked.\n")) {
        EXPECT_NE(output.find("WARNING: Can't write "), std::string::npos) << output;
      }
    }
    ExpectResultFilesErasedOnlyWhenDataIsOnDisk(files.Log());
    ExpectErasedPlayersFilesOnlyReplacedWhole(files.Log());
    ExpectErasuresSynced(files.Log());
    ExpectNoUseAfterFailedSync(files.Log());
    testing::ExpectReplacementsReported(files.Log(), output, kReports);
    // A result file that stays while its run went on to the end shows why.
    for (const auto& [name, bytes] : scenario.files) {
      if (IsResultFile(name) && disk.Contents(name) && output.ends_with("unpacked.\n") &&
          ErasesResultFiles(scenario.args)) {
        EXPECT_TRUE(output.find(": Error!") != std::string::npos ||
                    output.find("ERROR: ") != std::string::npos ||
                    output.find("WARNING: Can't write ") != std::string::npos)
            << output;
      }
    }
    if (mode == Mode::kOnce) testing::ExpectNoTemporaryFileLeft(disk);
    testing::ExpectNothingBehindAnErasedResultFile(scenario.files, states, UpperFiles(disk));
    testing::ExpectOnlyTheStoppedPlayersDataCut(scenario.files, after, UpperFiles(disk), output,
                                                shared);
    ExpectRepairedByARunWithRoom(disk, scenario.args, scenario.files, after, scenario.stateFiles);
  });
}

// `raceNames` seeds the race names of a Winplan result file.
std::string Result(bool winplan, int targets, uint8_t raceNames = 22) {
  auto contents = result_fixture::SampleResult(winplan);
  if (winplan) {
    contents.raceNames = result_fixture::Filler(contents.raceNames.size(), raceNames);
    contents.ufos.assign(2, result_fixture::Ufo(4));
    contents.targetSignature = "1120";
    contents.additionalTargets.assign(targets, result_fixture::Target(7));
  }
  return result_fixture::Build(contents).bytes;
}

// Player 4's MDATA4.DAT goes to the disk in more than one write.
TEST(QvsplitFaultSweep, TwoResultFilesAndTheStateFiles) {
  Scenario scenario;
  scenario.args = {"game"};
  std::string large =
      result_fixture::Build(testing::WithMessagesPastTheFlushSize(result_fixture::SampleResult()))
          .bytes;
  scenario.files = {{"GAME/PLAYER1.RST", Result(true, 3)},
                    {"GAME/PLAYER4.RST", large},
                    {"GAME/CONTROL.DAT", std::string(6002, '\x07')},
                    {"GAME/INIT.TMP", std::string(22, '\x00')}};
  scenario.stateFiles = {"GAME/CONTROL.DAT", "GAME/INIT.TMP"};
  Sweep(scenario);
}

// Both players write RACE.NM; the second replaces the first's whole.
TEST(QvsplitFaultSweep, TwoWinplanPlayersShareTheRaceNames) {
  Scenario scenario;
  scenario.args = {"game"};
  scenario.files = {{"GAME/PLAYER2.RST", Result(true, 0)},
                    {"GAME/PLAYER4.RST", Result(true, 2, 80)},
                    {"GAME/CONTROL.DAT", std::string(6002, '\x07')},
                    {"GAME/INIT.TMP", std::string(22, '\x00')}};
  scenario.stateFiles = {"GAME/CONTROL.DAT", "GAME/INIT.TMP"};
  Sweep(scenario);
}

// With option D the result files stay, and each player's data files are on
// the disk before its entries.
TEST(QvsplitFaultSweep, OptionDStoresTheEntriesBehindTheData) {
  Scenario scenario;
  scenario.args = {"game", "/d"};
  scenario.files = {{"GAME/PLAYER1.RST", Result(false, 0)},
                    {"GAME/PLAYER3.RST", Result(false, 0)},
                    {"GAME/CONTROL.DAT", std::string(6002, '\x07')},
                    {"GAME/INIT.TMP", std::string(22, '\x00')}};
  scenario.stateFiles = {"GAME/CONTROL.DAT", "GAME/INIT.TMP"};
  Sweep(scenario);
}

TEST(QvsplitFaultSweep, WinplanControlFilesAndTargets) {
  Scenario scenario;
  scenario.args = {"game", "/w", "/t"};
  scenario.files = {{"GAME/PLAYER2.RST", Result(true, 4)},
                    {"GAME/CONTRL2.DAT", "old control"},
                    {"GAME/INIT.TMP", std::string(22, '\x00')}};
  scenario.stateFiles = {"GAME/CONTRL2.DAT", "GAME/INIT.TMP"};
  Sweep(scenario);
}

// The last erasures of a run are made durable by one sync of the directory
// at the end, also when a later player ends the run early. When the disk does not
// confirm it, the warning names the erased result file.
TEST(QvsplitErasures, TheLastErasuresAreSyncedAtTheEnd) {
  struct Case {
    std::vector<std::string> args;
    bool laterFaulty;
    std::vector<std::string> lastDeletions;  // before the last operation, the directory sync
    std::string ending;                      // when that sync fails
  };
  const std::string unconfirmed =
      "WARNING: GAME\\PLAYER4.RST erased, but the disk did not confirm it.\n"
      "2 RST files unpacked.\n";
  const Case cases[] = {
      {{"game"}, false, {"GAME/PLAYER4.RST"}, "Erasing PLAYER4.RST\n\n" + unconfirmed},
      // With option W, CONTROL.DAT goes with the first player's batch.
      {{"game", "/w"}, false, {"GAME/PLAYER4.RST"}, "Erasing PLAYER4.RST\n\n" + unconfirmed},
      {{"game"}, true, {}, "FATAL: Error in RST file.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    uint64_t operations = 0;
    for (bool fail : {false, true}) {
      MemoryFileSystem disk;
      disk.AddFile("GAME/PLAYER1.RST", Result(false, 0));
      disk.AddFile("GAME/PLAYER4.RST", c.laterFaulty
                                           ? result_fixture::Truncated(Result(false, 0), 400)
                                           : Result(false, 0));
      disk.AddFile("GAME/CONTROL.DAT", "old");
      FaultyFileSystem files(disk);
      files.FailAt(fail ? operations : 0, Mode::kOnce);
      testing::InProcessHost run(c.args, "", &files);
      run.Run(RunQvsplit);
      operations = files.Operations();
      std::vector<Operation> changes;  // the log without the opening of files
      for (const Operation& op : files.Log()) {
        if (op.kind != Kind::kOpen) changes.push_back(op);
      }
      ASSERT_GT(changes.size(), c.lastDeletions.size());
      EXPECT_EQ(changes.back().kind, Kind::kSyncDirectory);
      EXPECT_EQ(changes.back().failed, fail);
      for (size_t i = 0; i < c.lastDeletions.size(); ++i) {
        const Operation& op = changes[changes.size() - 1 - c.lastDeletions.size() + i];
        EXPECT_EQ(op.kind, Kind::kDelete);
        EXPECT_EQ(Upper(op.name), c.lastDeletions[i]);
      }
      ExpectErasuresSynced(changes);
      if (fail) {
        EXPECT_TRUE(run.Output().ends_with(c.ending)) << run.Output();
      } else {
        EXPECT_EQ(run.Output().find("WARNING"), std::string::npos) << run.Output();
      }
    }
  }
}

// A read-only state file or CONTRLn.DAT is refused as a DOS create refuses
// it, with the message of a file that cannot be written, and stays as it was.
TEST(QvsplitReadOnly, AReadOnlyTargetIsRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string readOnly;
    std::string message;
  } cases[] = {
      {{"game"}, "GAME/CONTROL.DAT", "WARNING: Can't write GAME\\CONTROL.DAT.\n"},
      {{"game"}, "GAME/INIT.TMP", "WARNING: Can't write GAME\\INIT.TMP.\n"},
      {{"game", "/w"}, "GAME/CONTRL4.DAT", "FATAL: Can't write GAME\\CONTRL4.DAT.\n"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem disk;
    disk.AddFile("GAME/PLAYER4.RST", Result(false, 0));
    disk.AddFile(c.readOnly, "old");
    disk.SetReadOnly(c.readOnly);
    testing::InProcessHost run(c.args, "", &disk);
    EXPECT_EQ(run.Run(RunQvsplit), 0);
    EXPECT_NE(run.Output().find(c.message), std::string::npos) << run.Output();
    EXPECT_EQ(disk.Contents(c.readOnly), "old");
  }
}

size_t TotalSize(const std::map<std::string, std::string>& files) {
  size_t total = 0;
  for (const auto& [name, bytes] : files) total += bytes.size();
  return total;
}

// The whole run on a disk that fills up at every point in turn, writing what
// fits of the write it cannot take whole: the state files are old or new, no
// temporary file stays, nothing but the run's own files appears, a result file
// is gone only when every data file of its player is on the disk exactly as a
// run with room writes it, and only the data files of the player the run
// stopped at may be cut, its result file kept. A run once there is room
// makes every data file as the run with room writes it.
TEST(QvsplitDiskFull, ADiskThatFillsUpNeverCostsAResultFile) {
  const std::map<std::string, std::string> before = {
      {"GAME/PLAYER1.RST", Result(true, 3)},
      {"GAME/PLAYER4.RST", Result(true, 0, 80)},
      {"GAME/CONTROL.DAT", std::string(6002, '\x07')},
      {"GAME/INIT.TMP", std::string(22, '\x00')}};
  const auto shared = WithRaceNames(kStateFiles);
  const auto states = testing::StatesAfterEachPlayer({"game", "/t"}, before, shared);
  std::map<std::string, std::string> after;
  {
    MemoryFileSystem disk;
    for (const auto& [name, bytes] : before) disk.AddFile(name, bytes);
    testing::InProcessHost run({"game", "/t"}, "", &disk);
    ASSERT_EQ(run.Run(RunQvsplit), 0);
    after = UpperFiles(disk);
  }
  const auto versions =
      testing::StateVersions({"game", "/t"}, before, {"GAME/CONTROL.DAT", "GAME/INIT.TMP"});
  size_t used = TotalSize(before);
  // The result files go only at the end of their player, and a replacement
  // needs room besides the file it replaces.
  size_t needed = TotalSize(after) + 10000;
  bool allDone = false;
  int cutFiles = 0;
  for (size_t room = 0; room <= needed; room += room < 200 ? 1 : 37) {
    MemoryFileSystem disk;
    for (const auto& [name, bytes] : before) disk.AddFile(name, bytes);
    disk.SetDiskSize(used + room);
    testing::InProcessHost run({"game", "/t"}, "", &disk);
    int exitCode = run.Run(RunQvsplit);
    SCOPED_TRACE(std::to_string(room) + " bytes free: " + run.Output());
    EXPECT_TRUE(exitCode == 0 || exitCode == 1);
    std::map<std::string, std::string> now = UpperFiles(disk);
    for (const auto& [name, bytes] : now) {
      EXPECT_TRUE(after.count(name) || before.count(name)) << name << " is not the run's";
      if (name == "GAME/CONTROL.DAT" || name == "GAME/INIT.TMP") {
        EXPECT_TRUE(versions.at(name).count(bytes)) << name;
      }
    }
    testing::ExpectNothingBehindAnErasedResultFile(before, states, now);
    testing::ExpectOnlyTheStoppedPlayersDataCut(before, after, now, run.Output(), shared);
    allDone = !now.count("GAME/PLAYER1.RST") && !now.count("GAME/PLAYER4.RST");
    for (const auto& [name, bytes] : before) {
      if (!IsResultFile(name) || now.count(name)) continue;
      for (const auto& [file, expected] : after) {
        if (testing::PlayerOfFile(file) != testing::PlayerOfFile(name)) continue;
        EXPECT_TRUE(now.count(file) && now[file] == expected)
            << name << " erased, but " << file << " is not as written in full";
      }
    }
    cutFiles += ExpectRepairedByARunWithRoom(disk, {"game", "/t"}, before, after, kStateFiles);
  }
  EXPECT_TRUE(allDone) << "the last disk size should hold the whole run";
  EXPECT_GT(cutFiles, 0) << "no disk size cut a data file: the sweep tests nothing of it";
}

}  // namespace
}  // namespace qv::unpacker
