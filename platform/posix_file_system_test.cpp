// Tests of what only the POSIX host does: names looked up ignoring case,
// permissions and the per-process limit on open files.
#include "platform/posix_file_system.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "tests/support/test_support.h"

namespace qv {
namespace {

using testing::TempDir;
using testing::WriteFile;

TEST(ResolveHostPath, FindsComponentsIgnoringCaseAndReadsBackslashAsSeparator) {
  TempDir dir;
  testing::MakeDirectory(dir / "game");
  WriteFile(dir / "game/player3.rst", "x");
  EXPECT_EQ(ResolveHostPath(dir.path() + "\\GAME\\PLAYER3.RST"), dir / "game/player3.rst");
  // The closing separator survives the look-up.
  EXPECT_EQ(ResolveHostPath(dir.path() + "/Game/"), dir / "game/");
  // A new name keeps the spelling it was built with.
  EXPECT_EQ(ResolveHostPath(dir.path() + "\\GAME\\SHIP3.DAT"), dir / "game/SHIP3.DAT");
}

TEST(PosixFileSystem, RemembersDirectoriesInStepWithItsOwnChangesUntilTheRunEnds) {
  TempDir dir;
  WriteFile(dir / "ship1.dat", "old");
  PosixFileSystem files;
  uint16_t attributes;
  ASSERT_EQ(files.GetAttributes(dir / "SHIP1.DAT", attributes), kDosOk);  // reads the directory
  FileSystem::Handle handle;
  ASSERT_EQ(files.Create(dir / "GEN1.DAT", handle), kDosOk);
  files.Close(handle);
  EXPECT_EQ(files.GetAttributes(dir / "gen1.dat", attributes), kDosOk);
  ASSERT_EQ(files.Rename(dir / "gen1.dat", dir / "Moved.Dat"), kDosOk);
  EXPECT_EQ(files.GetAttributes(dir / "MOVED.DAT", attributes), kDosOk);
  EXPECT_EQ(files.GetAttributes(dir / "GEN1.DAT", attributes), kDosFileNotFound);
  ASSERT_EQ(files.Delete(dir / "SHIP1.DAT"), kDosOk);
  EXPECT_EQ(files.GetAttributes(dir / "SHIP1.DAT", attributes), kDosFileNotFound);
  // A name the directory read holds under no spelling is missing without a
  // look at the disk: what changes from outside is seen once the names are
  // forgotten.
  WriteFile(dir / "VCR1.DAT", "x");
  EXPECT_EQ(files.Open(dir / "VCR1.DAT", OpenAccess::kReadOnly, handle), kDosFileNotFound);
  EXPECT_EQ(files.GetAttributes(dir / "VCR1.DAT", attributes), kDosFileNotFound);
  EXPECT_EQ(files.Delete(dir / "VCR1.DAT"), kDosFileNotFound);
  files.ForgetCachedNames();
  EXPECT_EQ(files.GetAttributes(dir / "VCR1.DAT", attributes), kDosOk);
  EXPECT_EQ(testing::ListDirectory(dir.path()),
            (std::vector<std::string>{"Moved.Dat", "VCR1.DAT"}));
}

// Needs a host file system that keeps names differing only in case apart; elsewhere the three
// writes would land in one file.
TEST(ResolveHostPath, PrefersTheExactSpellingThenTheFirstInSortedOrder) {
  TempDir dir;
  WriteFile(dir / "chart.qv", "a");
  WriteFile(dir / "Chart.qv", "b");
  WriteFile(dir / "CHART.QV", "c");
  EXPECT_EQ(ResolveHostPath(dir / "Chart.qv"), dir / "Chart.qv");
  // No entry is spelt cHART.QV; by byte value "H" sorts before "h", so CHART.QV comes before
  // Chart.qv and chart.qv.
  EXPECT_EQ(ResolveHostPath(dir / "cHART.QV"), dir / "CHART.QV");
}

TEST(PosixFileSystem, RemembersEverySpellingOfANameInSortedOrder) {
  TempDir dir;
  WriteFile(dir / "chart.qv", "a");
  WriteFile(dir / "Chart.qv", "b");
  WriteFile(dir / "CHART.QV", "c");
  PosixFileSystem files;
  // One byte tells the files apart; "-" stands for a failed open and the empty string for an empty
  // file.
  auto contentOf = [&files](const std::string& name) {
    FileSystem::Handle handle;
    if (files.Open(name, OpenAccess::kReadOnly, handle) != kDosOk) return std::string("-");
    char byte = 0;
    size_t done = 0;
    files.Read(handle, &byte, 1, done);
    files.Close(handle);
    return std::string(done, byte);
  };
  EXPECT_EQ(contentOf(dir / "cHART.QV"), "c");  // reads the directory
  EXPECT_EQ(contentOf(dir / "chart.qv"), "a");
  ASSERT_EQ(files.Delete(dir / "CHART.QV"), kDosOk);
  // With CHART.QV gone from the remembered spellings, Chart.qv is the first in order.
  EXPECT_EQ(contentOf(dir / "cHART.QV"), "b");
  FileSystem::Handle handle;
  ASSERT_EQ(files.Create(dir / "CHART.QV", handle), kDosOk);
  files.Close(handle);
  // Create cut the first existing spelling, Chart.qv, and kept its name.
  EXPECT_EQ(testing::ListDirectory(dir.path()), (std::vector<std::string>{"Chart.qv", "chart.qv"}));
  EXPECT_EQ(contentOf(dir / "cHART.QV"), "");
  // CHART.qv is no exact match either, so this deletes Chart.qv, the first of the two left, and
  // chart.qv remains.
  ASSERT_EQ(files.Delete(dir / "CHART.qv"), kDosOk);
  EXPECT_EQ(contentOf(dir / "cHART.QV"), "a");
  // Both names resolve to chart.qv, the only file left, so the rename is onto itself; the name
  // must stay both on disk and among the remembered ones.
  ASSERT_EQ(files.Rename(dir / "chart.QV", dir / "Chart.Qv"), kDosOk);
  EXPECT_EQ(contentOf(dir / "chart.qv"), "a");
  ASSERT_EQ(files.Delete(dir / "chart.qv"), kDosOk);
  EXPECT_EQ(contentOf(dir / "Chart.Qv"), "-");
  // The directory itself is known, so the file is what is missing (2); "none" does not exist, so
  // the next call gives 3.
  EXPECT_EQ(files.Delete(dir / "Chart.Qv"), kDosFileNotFound);
  EXPECT_EQ(files.Delete(dir / "none/Chart.Qv"), kDosPathNotFound);
  EXPECT_TRUE(testing::ListDirectory(dir.path()).empty());
}

// The names held stay in step through growth and removals in a directory of
// many files: each name is found under any case, a removed one no longer,
// one added again is.
TEST(PosixFileSystem, KeepsTheNamesOfALargeDirectoryInStep) {
  TempDir dir;
  constexpr int kFiles = 300;
  auto name = [](int i) { return "ship" + std::to_string(i) + ".dat"; };
  auto upper = [](int i) { return "SHIP" + std::to_string(i) + ".DAT"; };
  for (int i = 0; i < kFiles; ++i) WriteFile(dir / name(i), "x");
  PosixFileSystem files;
  uint16_t attributes;
  ASSERT_EQ(files.GetAttributes(dir / upper(0), attributes), kDosOk);  // reads the directory
  for (int i = 0; i < kFiles; i += 2) ASSERT_EQ(files.Delete(dir / upper(i)), kDosOk) << i;
  for (int i = 0; i < kFiles; ++i) {
    EXPECT_EQ(files.GetAttributes(dir / upper(i), attributes),
              i % 2 == 0 ? kDosFileNotFound : kDosOk)
        << i;
  }
  FileSystem::Handle handle;
  for (int i = 0; i < kFiles; i += 4) {
    ASSERT_EQ(files.Create(dir / name(i), handle), kDosOk) << i;
    files.Close(handle);
  }
  for (int i = 0; i < kFiles; ++i) {
    EXPECT_EQ(files.GetAttributes(dir / upper(i), attributes),
              i % 4 == 2 ? kDosFileNotFound : kDosOk)
        << i;
  }
  EXPECT_EQ(testing::ListDirectory(dir.path()).size(), size_t{kFiles - kFiles / 4});
}

// A name spelt as on disk is taken as it is, before any other spelling of it
// and without its folder being read; a folder found that way and renamed
// away is looked up again.
TEST(PosixFileSystem, TakesANameAsSpeltAndLooksUpAFolderRenamedAway) {
  TempDir dir;
  testing::MakeDirectory(dir / "game");
  WriteFile(dir / "game/CHART.QV", "upper");
  WriteFile(dir / "game/chart.qv", "lower");
  PosixFileSystem files;
  FileSystem::Handle handle;
  ASSERT_EQ(files.Open(dir / "game/chart.qv", OpenAccess::kReadOnly, handle), kDosOk);
  char byte = 0;
  size_t done = 0;
  files.Read(handle, &byte, 1, done);
  files.Close(handle);
  EXPECT_EQ(byte, 'l');
  ASSERT_EQ(files.Delete(dir / "game/CHART.QV"), kDosOk);
  EXPECT_EQ(testing::ListDirectory(dir / "game"), std::vector<std::string>{"chart.qv"});
  EXPECT_EQ(files.Delete(dir / "game/none.dat"), kDosFileNotFound);
  // Renamed over an empty folder, so that the names of `dir` need no reading.
  testing::MakeDirectory(dir / "old");
  ASSERT_EQ(files.Rename(dir / "game", dir / "old"), kDosOk);
  testing::MakeDirectory(dir / "GAME");
  ASSERT_EQ(files.Create(dir / "game/new.dat", handle), kDosOk);
  files.Close(handle);
  EXPECT_EQ(testing::ListDirectory(dir / "GAME"), std::vector<std::string>{"new.dat"});
  EXPECT_EQ(files.Delete(dir / "old/none/x.dat"), kDosPathNotFound);
}

// Names are code page 437 and reach the host in its spelling, UTF-8; a
// character code page 437 lacks comes escaped (code_page.h). The look-up that
// ignores case works on the host spelling.
TEST(PosixFileSystem, NamesAreCodePage437AndGetTheirHostSpelling) {
  TempDir dir;
  const std::string host = "sp\xC3\xA4t \xE2\x96\xA0 \xD0\xB8.dat";  // "spät ■ и.dat"
  PosixFileSystem files;
  FileSystem::Handle handle;
  ASSERT_EQ(files.Create(dir / "sp\x84t \xFE \r\xD0\xB8.dat", handle), kDosOk);
  ASSERT_EQ(files.Close(handle), kDosOk);
  EXPECT_EQ(testing::ListDirectory(dir.path()), std::vector<std::string>{host});
  // Only ASCII letters change case here: the byte for "ä" is the same in both names, as folding
  // leaves bytes outside A to Z alone.
  ASSERT_EQ(files.Open(dir / "SP\x84T \xFE \r\xD0\xB8.DAT", OpenAccess::kReadOnly, handle), kDosOk);
  EXPECT_EQ(files.Close(handle), kDosOk);
}

// The directory synced stays open for its next sync until the run ends, and
// another directory's sync takes its place: no descriptor outlives the run.
TEST(PosixFileSystem, SyncsDirectoriesAgainAndHoldsNoneBeyondTheRun) {
  TempDir dir;
  testing::MakeDirectory(dir / "game");
  auto openDescriptors = [] { return testing::ListDirectory("/proc/self/fd").size(); };
  size_t before = openDescriptors();
  PosixFileSystem files;
  for (const char* name : {"game/INIT.TMP", "game/CONTROL.DAT", "INIT.TMP", "GAME/INIT.TMP"}) {
    EXPECT_EQ(files.SyncDirectoryOf(dir / name), kDosOk) << name;
  }
  EXPECT_NE(files.SyncDirectoryOf(dir / "none/INIT.TMP"), kDosOk);
  files.ForgetCachedNames();
  EXPECT_EQ(openDescriptors(), before);
}

TEST(PosixFileSystem, ReadOnlyDirectoryDeniesCreation) {
  if (geteuid() == 0) GTEST_SKIP() << "root is never denied";
  TempDir dir;
  testing::MakeDirectory(dir / "locked");
  // Mode 0500 lets the owner read and search the directory but not add to it; the open's EACCES
  // becomes access denied.
  chmod((dir / "locked").c_str(), 0500);
  PosixFileSystem files;
  FileSystem::Handle handle;
  EXPECT_EQ(files.Create(dir / "locked/new.dat", handle), kDosAccessDenied);
}

TEST(PosixFileSystem, RunningOutOfHandlesGivesCode4) {
  TempDir dir;
  WriteFile(dir / "f", "x");
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit lowered = saved;
  // Descriptors already open count towards the limit as well, so at most 32 opens can succeed and
  // the 64 tries below are sure to reach it.
  lowered.rlim_cur = 32;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  PosixFileSystem files;
  std::vector<FileSystem::Handle> handles;
  int result = kDosOk;
  for (int i = 0; i < 64 && result == kDosOk; ++i) {
    FileSystem::Handle handle;
    result = files.Open(dir / "f", OpenAccess::kReadOnly, handle);
    if (result == kDosOk) handles.push_back(handle);
  }
  // The limit holds for the whole process, so the handles are closed and the old limit restored
  // before the check, for the sake of the tests that follow.
  for (auto handle : handles) files.Close(handle);
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(result, kDosTooManyOpenFiles);
}

TEST(Host, TellsPathParametersFromOptionGroups) {
  TempDir dir;
  testing::MakeDirectory(dir / "game");
  testing::InProcessHost run;
  EXPECT_TRUE(run.host.IsPathParameter(dir / "game"));
  EXPECT_TRUE(run.host.IsPathParameter(dir / "GAME"));
  // A path whose folder exists, though it does not itself.
  EXPECT_TRUE(run.host.IsPathParameter(dir / "no such game"));
  EXPECT_TRUE(run.host.IsPathParameter(dir / "game/no such game/"));
  EXPECT_FALSE(run.host.IsPathParameter(dir / "no such folder/game"));
  // A directory directly under the root, such as "/usr": the temporary
  // directory's top folder.
  std::string top = dir.path().substr(0, dir.path().find('/', 1));
  ASSERT_GT(top.size(), 1u);
  EXPECT_TRUE(run.host.IsPathParameter(top));
  EXPECT_FALSE(run.host.IsPathParameter("/d/x"));
  EXPECT_FALSE(run.host.IsPathParameter("/t/x"));
  EXPECT_FALSE(run.host.IsPathParameter("/d"));
  EXPECT_FALSE(run.host.IsPathParameter("-d"));
}

}  // namespace
}  // namespace qv
