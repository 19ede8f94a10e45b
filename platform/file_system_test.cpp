#include <sys/resource.h>

#include <vector>

#include "platform/dos_error.h"
#include "platform/posix_file_system.h"
#include "tests/support/test_support.h"

namespace qv {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(ResolveHostPath, FindsComponentsIgnoringCaseAndReadsBackslashAsSeparator) {
  TempDir dir;
  testing::MakeDirectory(dir / "game");
  WriteFile(dir / "game/player3.rst", "x");
  EXPECT_EQ(ResolveHostPath(dir.path() + "\\GAME\\PLAYER3.RST"), dir / "game/player3.rst");
  EXPECT_EQ(ResolveHostPath(dir.path() + "/Game/"), dir / "game/");
  // A new name keeps the spelling it was built with.
  EXPECT_EQ(ResolveHostPath(dir.path() + "\\GAME\\SHIP3.DAT"), dir / "game/SHIP3.DAT");
}

TEST(ResolveHostPath, PrefersTheExactSpellingThenTheFirstInSortedOrder) {
  TempDir dir;
  WriteFile(dir / "chart.qv", "a");
  WriteFile(dir / "Chart.qv", "b");
  WriteFile(dir / "CHART.QV", "c");
  EXPECT_EQ(ResolveHostPath(dir / "Chart.qv"), dir / "Chart.qv");
  EXPECT_EQ(ResolveHostPath(dir / "cHART.QV"), dir / "CHART.QV");
}

TEST(PosixFileSystem, CreateReplacesAFileUnderItsExistingSpelling) {
  TempDir dir;
  WriteFile(dir / "ship3.dat", "old content");
  PosixFileSystem files;
  FileSystem::Handle handle;
  ASSERT_EQ(files.Create(dir / "SHIP3.DAT", handle), kDosOk);
  size_t done;
  ASSERT_EQ(files.Write(handle, "new", 3, done), kDosOk);
  EXPECT_EQ(done, 3u);
  ASSERT_EQ(files.Close(handle), kDosOk);
  EXPECT_EQ(testing::ListDirectory(dir.path()), std::vector<std::string>{"ship3.dat"});
  EXPECT_EQ(*ReadFile(dir / "ship3.dat"), "new");
}

TEST(PosixFileSystem, ReportsDosErrorCodes) {
  TempDir dir;
  testing::MakeDirectory(dir / "sub");
  PosixFileSystem files;
  FileSystem::Handle handle;
  EXPECT_EQ(files.Open(dir / "missing.dat", OpenAccess::kReadOnly, handle), kDosFileNotFound);
  EXPECT_EQ(files.Open(dir / "nodir\\missing.dat", OpenAccess::kReadOnly, handle),
            kDosPathNotFound);
  EXPECT_EQ(files.Open(dir / "sub", OpenAccess::kReadOnly, handle), kDosAccessDenied);
  EXPECT_EQ(files.Create(dir / "sub", handle), kDosAccessDenied);
  EXPECT_EQ(files.Delete(dir / "sub"), kDosAccessDenied);
  EXPECT_EQ(files.Delete(dir / "missing.dat"), kDosFileNotFound);
  uint16_t attributes;
  EXPECT_EQ(files.GetAttributes(dir / "missing.dat", attributes), kDosFileNotFound);
  ASSERT_EQ(files.GetAttributes(dir / "SUB", attributes), kDosOk);
  EXPECT_EQ(attributes & kAttrDirectory, kAttrDirectory);
}

TEST(PosixFileSystem, ReadOnlyDirectoryDeniesCreation) {
  if (geteuid() == 0) GTEST_SKIP() << "root is never denied";
  TempDir dir;
  testing::MakeDirectory(dir / "locked");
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
  for (auto handle : handles) files.Close(handle);
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(result, kDosTooManyOpenFiles);
}

TEST(PosixFileSystem, ZeroByteWriteCutsTheFileAndSeekReportsPositions) {
  TempDir dir;
  WriteFile(dir / "f", "0123456789");
  PosixFileSystem files;
  FileSystem::Handle handle;
  ASSERT_EQ(files.Open(dir / "F", OpenAccess::kReadWrite, handle), kDosOk);
  int64_t position;
  ASSERT_EQ(files.Seek(handle, 4, SeekOrigin::kStart, position), kDosOk);
  size_t done;
  ASSERT_EQ(files.Write(handle, nullptr, 0, done), kDosOk);
  ASSERT_EQ(files.Seek(handle, 0, SeekOrigin::kEnd, position), kDosOk);
  EXPECT_EQ(position, 4);
  char buffer[8];
  ASSERT_EQ(files.Seek(handle, 1, SeekOrigin::kStart, position), kDosOk);
  ASSERT_EQ(files.Read(handle, buffer, sizeof buffer, done), kDosOk);
  EXPECT_EQ(std::string(buffer, done), "123");
  files.Close(handle);
}

TEST(ReplaceFile, WritesNewContentUnderTheOldSpellingAndLeavesNoTemporary) {
  TempDir dir;
  WriteFile(dir / "init.tmp", "old");
  PosixFileSystem files;
  ASSERT_EQ(ReplaceFile(files, dir / "INIT.TMP", "new!", 4), kDosOk);
  EXPECT_EQ(testing::ListDirectory(dir.path()), std::vector<std::string>{"init.tmp"});
  EXPECT_EQ(*ReadFile(dir / "init.tmp"), "new!");
}

TEST(ReplaceFile, KeepsTheOldFileWhenTheReplacementCannotBeMade) {
  TempDir dir;
  testing::MakeDirectory(dir / "INIT.TMP.QVNEW");  // the temporary name is taken
  WriteFile(dir / "INIT.TMP", "old");
  PosixFileSystem files;
  EXPECT_EQ(ReplaceFile(files, dir / "INIT.TMP", "new!", 4), kDosAccessDenied);
  EXPECT_EQ(*ReadFile(dir / "INIT.TMP"), "old");
}

TEST(Host, TellsPathParametersFromOptionGroups) {
  TempDir dir;
  testing::MakeDirectory(dir / "game");
  testing::InProcessHost run;
  EXPECT_TRUE(run.host.IsPathParameter(dir / "game"));
  EXPECT_TRUE(run.host.IsPathParameter(dir / "GAME"));
  EXPECT_FALSE(run.host.IsPathParameter("/d/x"));
  EXPECT_FALSE(run.host.IsPathParameter("-d"));
  run.host.args = {"a;b", "c"};
  EXPECT_EQ(run.host.CommandTail(), "a;b c");
}

}  // namespace
}  // namespace qv
