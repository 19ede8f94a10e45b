// Faults of the disk, the memory and the result file: a data file that cannot
// be written keeps the result file, the state files are replaced whole, memory
// shortage ends with its message, and no damaged result file crashes the run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <random>
#include <set>

#include "platform/captured_host.h"
#include "platform/dos_error.h"
#include "platform/forwarding_file_system.h"
#include "unpacker/qvsplit.h"
#include "unpacker/test_support.h"

namespace qv::testing {
namespace {

using result_fixture::ResultContents;

bool EndsWithIgnoringCase(std::string_view name, std::string_view end) {
  // An empty end matches nothing, which is what keeps a fault switched off while its name is left
  // empty. The length check also keeps the index below from going under zero.
  if (end.empty() || name.size() < end.size()) return false;
  for (size_t i = 0; i < end.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    if (lower(name[name.size() - end.size() + i]) != lower(end[i])) return false;
  }
  return true;
}

// The real file system, with chosen faults: writes to one file stop after a
// number of bytes (as on a full disk), and the sync, the close, the deletion
// of a file, the rename onto a file, or every sync of a directory fails. A
// replacement's temporary file counts as its target.
class FaultyFiles : private HostFiles, public ForwardingFileSystem {
 public:
  // The object files comes from HostFiles, which is listed first among the bases and so is
  // constructed before ForwardingFileSystem takes it. With the bases swapped, it would be handed
  // on before it exists.
  FaultyFiles() : ForwardingFileSystem(files) {}

  std::string shortWritesTo;
  size_t bytesAllowed = 0;
  std::string failSyncOf;
  std::string failCloseOf;
  std::string failDeleteOf;
  std::string failRenameTo;
  bool failDirectorySyncs = false;

  int Open(std::string_view name, OpenAccess access, Handle& handle) override {
    int result = ForwardingFileSystem::Open(name, access, handle);
    if (result == kDosOk) names_[handle] = std::string(name);
    return result;
  }
  int Create(std::string_view name, Handle& handle) override {
    int result = ForwardingFileSystem::Create(name, handle);
    if (result == kDosOk) names_[handle] = std::string(name);
    return result;
  }
  int CreateTemporary(std::string_view name, Handle& handle) override {
    int result = ForwardingFileSystem::CreateTemporary(name, handle);
    const std::string ending = TemporaryNameFor("");
    if (result == kDosOk && name.ends_with(ending)) {
      names_[handle] = std::string(name.substr(0, name.size() - ending.size()));
    }
    return result;
  }
  int Write(Handle handle, const void* buffer, size_t count, size_t& done) override {
    if (count > 0 && EndsWithIgnoringCase(names_[handle], shortWritesTo)) {
      size_t allowed = std::min(count, bytesAllowed);
      bytesAllowed -= allowed;
      if (allowed == 0) {
        done = 0;
        return kDosOk;
      }
      return ForwardingFileSystem::Write(handle, buffer, allowed, done);
    }
    return ForwardingFileSystem::Write(handle, buffer, count, done);
  }
  int Sync(Handle handle) override {
    if (EndsWithIgnoringCase(names_[handle], failSyncOf)) return kDosWriteFault;
    return ForwardingFileSystem::Sync(handle);
  }
  int Close(Handle handle) override {
    int result = ForwardingFileSystem::Close(handle);
    return EndsWithIgnoringCase(names_[handle], failCloseOf) ? kDosWriteFault : result;
  }
  int Delete(std::string_view name) override {
    if (EndsWithIgnoringCase(name, failDeleteOf)) return kDosAccessDenied;
    return ForwardingFileSystem::Delete(name);
  }
  int Rename(std::string_view from, std::string_view to) override {
    if (EndsWithIgnoringCase(to, failRenameTo)) return kDosAccessDenied;
    return ForwardingFileSystem::Rename(from, to);
  }
  int SyncDirectoryOf(std::string_view name) override {
    if (failDirectorySyncs) return kDosWriteFault;
    return ForwardingFileSystem::SyncDirectoryOf(name);
  }

 private:
  std::map<Handle, std::string> names_;
};

// A run of RunQvsplit in this process, over FaultyFiles and a heap that tests
// can limit.
struct InProcessRun {
  FaultyFiles files;
  // Built on files, which must therefore be declared before it and destroyed after it.
  CapturedHost captured{files, {}, ""};
  Heap& heap = captured.heap;

  // One run; its console output only.
  RunResult Run(std::vector<std::string> args) {
    captured.host.args = std::move(args);
    // The captured output keeps growing, so its length before the run marks where the text of this
    // run begins.
    size_t before = captured.Output().size();
    RunResult result;
    result.exitCode = captured.Run(RunQvsplit);
    result.output = captured.Output().substr(before);
    return result;
  }
};

TEST(QvsplitFaults, ADataFileThatCannotBeCreatedKeepsTheResultFile) {
  for (bool inDirectory : {false, true}) {
    Game game;
    std::string prefix = inDirectory ? "game/" : "";
    if (inDirectory) MakeDirectory(game.dir / "game");
    WriteFile(game.dir / (prefix + "PLAYER3.RST"),
              result_fixture::Build(result_fixture::SampleResult()).bytes);
    // A directory that holds the name of the data file makes its creation fail.
    MakeDirectory(game.dir / (prefix + "pdata3.dis"));
    RunResult run =
        game.Run(inDirectory ? std::vector<std::string>{"game"} : std::vector<std::string>{});
    // A fatal message still ends with exit code 0, so these tests tell failures by the output.
    EXPECT_EQ(run.exitCode, 0);
    std::string name = inDirectory ? "GAME\\PDATA3.DIS" : "PDATA3.DIS";
    EXPECT_TRUE(SameBytes(kBanner +
                              "Unpacking PLAYER3.RST:\n   3 ships\n   5 planets\n"
                              "FATAL: Can't write " +
                              name + ".\n",
                          run.output));
    EXPECT_TRUE(FileExistsOnDisk(game.dir / (prefix + "PLAYER3.RST")));
    // The run stops at the first file it cannot write: the data file that would follow and both
    // state files are not made.
    EXPECT_FALSE(FileExistsOnDisk(game.dir / (prefix + "BDATA3.DAT")));
    EXPECT_FALSE(FileExistsOnDisk(game.dir / (prefix + "INIT.TMP")));
    EXPECT_FALSE(FileExistsOnDisk(game.dir / (prefix + "CONTROL.DAT")));
  }
}

TEST(QvsplitFaults, ADataFileOnAFullDiskKeepsTheResultFile) {
  // The full device can be opened like a file, but every write to it fails for lack of space.
  if (!FileExistsOnDisk("/dev/full")) GTEST_SKIP() << "no full device on this host";
  for (std::string name : {"SHIPXY1.DAT", "GEN1.DAT", "MDATA1.DAT", "MESS1.DAT"}) {
    Game game;
    ResultContents contents = result_fixture::SampleResult(true);
    contents.targets.assign(55, result_fixture::Target(3));
    game.PutResult(1, contents);
    // The link sends what the run writes under this name to the full device, so creating the file
    // works and only writing fails.
    ASSERT_EQ(symlink("/dev/full", (game.dir / name).c_str()), 0);
    RunResult run = game.Run({"/t"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.output.ends_with("FATAL: Can't write " + name + ".\n")) << run.output;
    EXPECT_TRUE(game.Has("PLAYER1.RST"));
    EXPECT_FALSE(game.Has("INIT.TMP"));
  }
}

TEST(QvsplitFaults, AShortWriteOrAFailedSyncIsCaughtInProcess) {
  struct Case {
    std::string shortWritesTo;
    size_t bytesAllowed;
    std::string failSyncOf;
    std::string unwritten;
  };
  // A case limits the writes or fails the sync, and an empty name leaves the other fault off. The
  // limits above 0 let a file begin normally, so the failure comes partway through it.
  const Case cases[] = {
      {"MDATA2.DAT", 20, "", "MDATA2.DAT"},  // cut while the texts are appended
      {"VCR2.DAT", 2, "", "VCR2.DAT"},
      {"", 0, "BDATA2.DIS", "BDATA2.DIS"},
      {"SKORE2.DAT", 150, "", "SKORE2.DAT"},
      {"TARGET2.EXT", 40, "", "TARGET2.EXT"},  // while the additional targets are added
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "PLAYER2.RST", result_fixture::Build(result_fixture::SampleResult(true)).bytes);
    InProcessRun process;
    process.files.shortWritesTo = c.shortWritesTo;
    process.files.bytesAllowed = c.bytesAllowed;
    process.files.failSyncOf = c.failSyncOf;
    RunResult run = process.Run({dir.path(), "/t"});
    EXPECT_EQ(run.exitCode, 0);
    std::string directory = dir.path();
    // The program shows the directory in upper case, as it took it from the command line, so the
    // expected text needs the same change.
    for (char& ch : directory) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(
        run.output.ends_with("FATAL: Can't write " + directory + "\\" + c.unwritten + ".\n"))
        << run.output;
    // This holds for the failed sync too, where all bytes were written but not confirmed.
    EXPECT_TRUE(FileExistsOnDisk(dir / "PLAYER2.RST"));
  }
}

// The files of the Winplan section are synced with the player's other files;
// one that fails its sync ends the run as a failed write of it does.
TEST(QvsplitFaults, AFailedSyncOfTheWinplanSectionEndsWithItsMessage) {
  for (std::string name : {"KORE2.DAT", "RACE.NM"}) {
    TempDir dir;
    WriteFile(dir / "PLAYER2.RST", result_fixture::Build(result_fixture::SampleResult(true)).bytes);
    InProcessRun process;
    process.files.failSyncOf = name;
    RunResult run = process.Run({dir.path(), "/t"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.ends_with("ERROR: Error unpacking Windows part of RST file.\n"))
        << run.output;
    EXPECT_TRUE(FileExistsOnDisk(dir / "PLAYER2.RST"));
    EXPECT_FALSE(FileExistsOnDisk(dir / "INIT.TMP"));
  }
}

// RACE.NM, which every Winplan player writes, is replaced whole: a later
// player that cannot write it leaves the one of the player before, whose
// result file is gone; one whose KOREn.DAT fails after it has its own in
// place, whole.
TEST(QvsplitFaults, AFailedWinplanSectionNeverCutsTheRaceNames) {
  struct Case {
    std::string shortWritesTo;
    size_t bytesAllowed;
    bool fourthPlayersNames;
  };
  const Case cases[] = {{"RACE.NM", 682, false}, {"KORE4.DAT", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shortWritesTo);
    TempDir dir;
    ResultContents second = result_fixture::SampleResult(true);
    ResultContents fourth = second;
    fourth.raceNames = result_fixture::Filler(682, 77);
    WriteFile(dir / "PLAYER2.RST", result_fixture::Build(second).bytes);
    WriteFile(dir / "PLAYER4.RST", result_fixture::Build(fourth).bytes);
    InProcessRun process;
    process.files.shortWritesTo = c.shortWritesTo;
    process.files.bytesAllowed = c.bytesAllowed;
    RunResult run = process.Run({dir.path()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        run.output.ends_with("Erasing PLAYER2.RST\n\nUnpacking PLAYER4.RST:\n"
                             "   3 ships\n   5 planets\n   1 starbase\n   2 messages\n"
                             "ERROR: Error unpacking Windows part of RST file.\n"))
        << run.output;
    EXPECT_FALSE(FileExistsOnDisk(dir / "PLAYER2.RST"));
    EXPECT_TRUE(FileExistsOnDisk(dir / "PLAYER4.RST"));
    EXPECT_TRUE(SameBytes(c.fourthPlayersNames ? fourth.raceNames : second.raceNames,
                          ReadFile(dir / "RACE.NM").value_or("")));
    for (const std::string& name : ListDirectory(dir.path())) {
      EXPECT_FALSE(name.ends_with(".QVNEW")) << name;
    }
  }
}

TEST(QvsplitFaults, StateFilesAreReplacedWholeOrNotAtAll) {
  for (std::string blocked : {"CONTROL.DAT", "INIT.TMP"}) {
    Game game;
    game.PutResult(1, result_fixture::SampleResult());
    game.Put(blocked, "old");
    TakeEveryTemporaryName(game.dir / blocked);
    RunResult run = game.Run({});
    EXPECT_NE(run.output.find("WARNING: Can't write " + blocked + ".\n"), std::string::npos)
        << run.output;
    EXPECT_TRUE(run.output.ends_with("1 RST file unpacked.\n"));
    EXPECT_EQ(game.Get(blocked), "old");
    // Its entries are not on the disk: the result file stays.
    EXPECT_TRUE(game.Has("PLAYER1.RST"));
    EXPECT_EQ(run.output.find("Erasing"), std::string::npos) << run.output;
  }
}

// A state file that could not be moved into place is reported as unwritten
// alone, even when the disk confirms nothing of the batch; the one that was
// moved into place gets the warning that the disk did not confirm it.
TEST(QvsplitFaults, AStateFileThatFailedIsNeverAlsoCalledWritten) {
  TempDir dir;
  WriteFile(dir / "PLAYER1.RST", result_fixture::Build(result_fixture::SampleResult()).bytes);
  WriteFile(dir / "INIT.TMP", std::string(22, '\0'));
  InProcessRun process;
  process.files.failRenameTo = "INIT.TMP";
  process.files.failDirectorySyncs = true;
  RunResult run = process.Run({dir.path()});
  std::string directory = AsciiUpperCase(dir.path()) + "\\";
  EXPECT_TRUE(run.output.ends_with("WARNING: Can't write " + directory +
                                   "INIT.TMP.\n"
                                   "WARNING: " +
                                   directory +
                                   "CONTROL.DAT written, but the disk did not confirm it.\n"
                                   "\n1 RST file unpacked.\n"))
      << run.output;
  EXPECT_EQ(ReadFile(dir / "INIT.TMP"), std::string(22, '\0'));
  EXPECT_TRUE(FileExistsOnDisk(dir / "PLAYER1.RST"));
}

// With option D too, each data file is synced and closed with its batch: a
// close that fails is a write that failed, and the state files stay as they
// were.
TEST(QvsplitFaults, WithOptionDADataFileThatCannotBeClosedIsFatal) {
  TempDir dir;
  WriteFile(dir / "PLAYER1.RST", result_fixture::Build(result_fixture::SampleResult()).bytes);
  WriteFile(dir / "INIT.TMP", "old init");
  WriteFile(dir / "CONTROL.DAT", "old control");
  InProcessRun process;
  process.files.failCloseOf = "MDATA1.DAT";
  RunResult run = process.Run({"/d", dir.path()});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(
      run.output.ends_with("FATAL: Can't write " + AsciiUpperCase(dir.path()) + "\\MDATA1.DAT.\n"))
      << run.output;
  EXPECT_EQ(ReadFile(dir / "INIT.TMP"), "old init");
  EXPECT_EQ(ReadFile(dir / "CONTROL.DAT"), "old control");
}

// A file that happens to have the name a replacement would first give its
// temporary file is neither renamed into place nor removed.
TEST(QvsplitFaults, AUsersFileAtTheTemporaryNameIsLeftAlone) {
  Game game;
  game.PutResult(1, result_fixture::SampleResult());
  game.Put("INIT.TMP.QVNEW", "the user's");
  // One first-choice name is taken by a file and the other by a directory; the replacement has to
  // go on to another name in both cases.
  MakeDirectory(game.dir / "CONTROL.DAT.QVNEW");
  RunResult run = game.Run({});
  // The count follows directly after a blank line, so no warning came before it.
  EXPECT_TRUE(run.output.ends_with("\n\n1 RST file unpacked.\n")) << run.output;
  EXPECT_EQ(game.Get("INIT.TMP.QVNEW"), "the user's");
  // The full sizes show that both state files were really replaced, and not just left out quietly.
  EXPECT_EQ(game.Get("INIT.TMP").size(), 22u);
  EXPECT_EQ(game.Get("CONTROL.DAT").size(), 6002u);
}

// With option W, CONTRLn.DAT is a data file like any other: when it cannot
// be written the run ends with the fatal message, the result file stays, and
// CONTROL.DAT and INIT.TMP are as they were.
TEST(QvsplitFaults, AControlFileOfAPlayerThatCannotBeWrittenKeepsTheResultFile) {
  // Two ways to block the file: a directory in its place, or an old file for whose replacement no
  // temporary name is free.
  for (bool directory : {true, false}) {
    Game game;
    game.PutResult(3, result_fixture::SampleResult());
    game.Put("CONTROL.DAT", "old control");
    game.Put("INIT.TMP", std::string(22, '\0'));
    if (directory) {
      MakeDirectory(game.dir / "CONTRL3.DAT");
    } else {
      game.Put("CONTRL3.DAT", "old");
      TakeEveryTemporaryName(game.dir / "CONTRL3.DAT");
    }
    RunResult run = game.Run({"/w"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.output.ends_with("FATAL: Can't write CONTRL3.DAT.\n")) << run.output;
    // The same failure would be a warning for CONTROL.DAT, after which the run would go on to
    // erase the result file.
    EXPECT_EQ(run.output.find("WARNING"), std::string::npos) << run.output;
    EXPECT_TRUE(game.Has("PLAYER3.RST"));
    EXPECT_EQ(game.Get("CONTROL.DAT"), "old control");
    EXPECT_EQ(game.Get("INIT.TMP"), std::string(22, '\0'));
    // Only in this case is there an old file whose content can be compared.
    if (!directory) {
      EXPECT_EQ(game.Get("CONTRL3.DAT"), "old");
    }
  }
}

TEST(QvsplitFaults, AResultFileThatCannotBeErasedStillCounts) {
  TempDir dir;
  WriteFile(dir / "PLAYER7.RST", result_fixture::Build(result_fixture::SampleResult()).bytes);
  InProcessRun process;
  process.files.failDeleteOf = "PLAYER7.RST";
  RunResult run = process.Run({dir.path()});
  // The failure to erase is shown on the line of the erasure itself and does not lower the count,
  // since the data files are already written.
  EXPECT_TRUE(run.output.ends_with("Erasing PLAYER7.RST: Error!\n\n1 RST file unpacked.\n"))
      << run.output;
  // INIT.TMP has 22 bytes, two for each of the 11 players, so player 7 is found at (7 - 1) * 2 =
  // 12. The value 1 is stored low byte first.
  EXPECT_EQ(ReadFile(dir / "INIT.TMP").value_or("").substr(12, 2), std::string("\x01\0", 2));
}

TEST(QvsplitFaults, ShortMemoryEndsWithItsMessage) {
  struct Case {
    ResultContents contents;
    int64_t limit;
    std::vector<std::string> options;
    std::string ending;
  };
  ResultContents manyMessages;
  // Many short texts make the index large, whereas the single text of 9000 bytes below needs a
  // small index but cannot fit into its limit of 8500.
  manyMessages.messages.assign(2000, "text");
  ResultContents longMessage;
  longMessage.messages = {std::string(9000, 'm')};
  ResultContents manyTargets;
  manyTargets.winplan = true;
  manyTargets.targetSignature = "1120";
  manyTargets.additionalTargets.assign(300, result_fixture::Target(1));
  // The limits are chosen so that memory runs out at a different step in each case. The first
  // three end the run; the lack of room for additional targets is only an error, after which the
  // file is still counted.
  const Case cases[] = {
      {result_fixture::SampleResult(),
       300,
       {},
       "FATAL: Out of memory. You should run QVCLEAN as soon as possible to avoid errors.\n"},
      {manyMessages, 10000, {}, "FATAL: Not enough memory to load message index.\n"},
      {longMessage, 8500, {}, "FATAL: Not enough memory to load message data.\n"},
      {manyTargets,
       9000,
       {"/t"},
       "ERROR: Not enough memory to load additional targets\n\n1 RST file unpacked.\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "PLAYER1.RST", result_fixture::Build(c.contents).bytes);
    InProcessRun process;
    process.heap.SetLimit(c.limit);
    std::vector<std::string> args = c.options;
    args.push_back(dir.path());
    args.push_back("/d");
    RunResult run = process.Run(args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.output.ends_with(c.ending)) << run.output;
    // The memory taken is given back on fatal endings as well as after a complete run.
    EXPECT_EQ(process.heap.Used(), 0);
  }
}

// Every cut and many flipped bytes of a Winplan result file: the run ends with
// one of the program's own endings, never a crash.
TEST(QvsplitFaults, DamagedResultFilesNeverCrash) {
  ResultContents contents = result_fixture::SampleResult(true);
  contents.ufos.assign(3, result_fixture::Ufo(4));
  contents.targets.assign(52, result_fixture::Target(2));
  std::string bytes = result_fixture::Build(contents).bytes;
  std::vector<std::string> damaged;
  // The cuts are 97 bytes apart and begin with an empty file.
  for (size_t size = 0; size < bytes.size(); size += 97)
    damaged.push_back(result_fixture::Truncated(bytes, size));
  // A fixed seed gives the same damaged files in each run, so a failure can be repeated.
  std::mt19937 random(12345);
  for (int i = 0; i < 150; ++i) {
    std::string copy = bytes;
    // Damage the header and the counts more often than the bulk.
    size_t limit = i % 2 == 0 ? 64 : copy.size();
    for (int flips = 0; flips < 3; ++flips) {
      // Two flips may hit the same byte or store the value already there. A copy can thus be less
      // damaged than planned, which does no harm because a normal ending is accepted too.
      copy[random() % limit] = static_cast<char>(random());
    }
    damaged.push_back(copy);
  }
  // An ending other than these fails the test, so a new message that can end a run on a damaged
  // file has to be added here.
  const std::set<std::string> endings = {
      "RST file unpacked.\n", "FATAL: Error in RST file.\n",
      "ERROR: Error unpacking Windows part of RST file.\n",
      "than 64 kB. Run QVCLEAN as soon as possible to avoid errors.\n"};
  for (const std::string& file : damaged) {
    TempDir dir;
    WriteFile(dir / "PLAYER5.RST", file);
    InProcessRun process;
    // Option F is what lets damaged files get past the checksums to the code that reads their
    // contents; T and X bring in the target files and the extended messages.
    RunResult run = process.Run({dir.path(), "/d/t/x/f"});
    bool known = false;
    for (const auto& ending : endings) known = known || run.output.ends_with(ending);
    EXPECT_TRUE(known) << run.output;
    EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1);
    // Checked for every damaged file, so an early exit that keeps a block is noticed even when its
    // message is right.
    EXPECT_EQ(process.heap.Used(), 0);
  }
}

}  // namespace
}  // namespace qv::testing
