/*
 * Exercises NativeFileSystem on temporary directories of the host, and ReplaceFile both there and
 * on a MemoryFileSystem. The native tests check the result codes as well as what the directory
 * holds afterwards, often through names spelt in another case. The in-memory test wraps its disk
 * in a FaultyFileSystem, whose log shows the order of the steps and which can fail a chosen one.
 * The last test covers the host's command tail.
 */
#include <map>
#include <vector>

#include "platform/dos_error.h"
#include "platform/native_file_system.h"
#include "tests/support/test_support.h"

namespace qv {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Without a lookup that ignores case, a host that tells case apart would hold two files here; the
// listing shows that one remains, still in lower case.
TEST(NativeFileSystem, CreateReplacesAFileUnderItsExistingSpelling) {
  TempDir dir;
  WriteFile(dir / "ship3.dat", "old content");
  NativeFileSystem files;
  FileSystem::Handle handle;
  ASSERT_EQ(files.Create(dir / "SHIP3.DAT", handle), kDosOk);
  size_t done;
  ASSERT_EQ(files.Write(handle, "new", 3, done), kDosOk);
  EXPECT_EQ(done, 3u);
  ASSERT_EQ(files.Close(handle), kDosOk);
  EXPECT_EQ(testing::ListDirectory(dir.path()), std::vector<std::string>{"ship3.dat"});
  EXPECT_EQ(*ReadFile(dir / "ship3.dat"), "new");
}

TEST(NativeFileSystem, ReportsDosErrorCodes) {
  TempDir dir;
  testing::MakeDirectory(dir / "sub");
  NativeFileSystem files;
  FileSystem::Handle handle;
  EXPECT_EQ(files.Open(dir / "missing.dat", OpenAccess::kReadOnly, handle), kDosFileNotFound);
  // A missing directory on the way gives 3, a missing last name 2, so that a caller can tell them
  // apart.
  EXPECT_EQ(files.Open(dir / "nodir\\missing.dat", OpenAccess::kReadOnly, handle),
            kDosPathNotFound);
  EXPECT_EQ(files.Open(dir / "sub", OpenAccess::kReadOnly, handle), kDosAccessDenied);
  EXPECT_EQ(files.Create(dir / "sub", handle), kDosAccessDenied);
  EXPECT_EQ(files.Delete(dir / "sub"), kDosAccessDenied);
  EXPECT_EQ(files.Delete(dir / "missing.dat"), kDosFileNotFound);
  uint16_t attributes;
  EXPECT_EQ(files.GetAttributes(dir / "missing.dat", attributes), kDosFileNotFound);
  EXPECT_EQ(files.GetAttributes(dir / "nodir\\missing.dat", attributes), kDosPathNotFound);
  ASSERT_EQ(files.GetAttributes(dir / "SUB", attributes), kDosOk);
  EXPECT_EQ(attributes & kAttrDirectory, kAttrDirectory);
}

TEST(NativeFileSystem, ZeroByteWriteCutsTheFileAndSeekReportsPositions) {
  TempDir dir;
  WriteFile(dir / "f", "0123456789");
  NativeFileSystem files;
  FileSystem::Handle handle;
  ASSERT_EQ(files.Open(dir / "F", OpenAccess::kReadWrite, handle), kDosOk);
  int64_t position;
  ASSERT_EQ(files.Seek(handle, 4, SeekOrigin::kStart, position), kDosOk);
  size_t done;
  // Cuts the ten bytes to the four before position 4, which is why the seek to the end reports 4.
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
  NativeFileSystem files;
  // The temporary file is named after the upper-case spelling, yet the rename has to land on
  // init.tmp and keep that spelling.
  ASSERT_EQ(ReplaceFile(files, dir / "INIT.TMP", "new!", 4), kDosOk);
  EXPECT_EQ(testing::ListDirectory(dir.path()), std::vector<std::string>{"init.tmp"});
  EXPECT_EQ(*ReadFile(dir / "init.tmp"), "new!");
}

TEST(ReplaceFile, PassesOverTakenTemporaryNamesAndTouchesNoOtherFile) {
  TempDir dir;
  // Attempts 0 and 1 meet a directory and a file spelt in lower case, so the temporary file
  // becomes INIT.TMP.2.QVNEW.
  testing::MakeDirectory(dir / "INIT.TMP.QVNEW");
  WriteFile(dir / "init.tmp.1.qvnew", "a file of the user's");
  WriteFile(dir / "INIT.TMP", "old");
  NativeFileSystem files;
  EXPECT_EQ(ReplaceFile(files, dir / "INIT.TMP", "new!", 4), kDosOk);
  EXPECT_EQ(*ReadFile(dir / "INIT.TMP"), "new!");
  EXPECT_EQ(*ReadFile(dir / "init.tmp.1.qvnew"), "a file of the user's");
  EXPECT_EQ(testing::ListDirectory(dir.path()),
            (std::vector<std::string>{"INIT.TMP", "INIT.TMP.QVNEW", "init.tmp.1.qvnew"}));
}

TEST(ReplaceFile, KeepsTheOldFileWhenTheReplacementCannotBeMade) {
  TempDir dir;
  WriteFile(dir / "INIT.TMP", "old");
  // Every attempt then ends with 80, and the constructor keeps that code once the attempts run
  // out.
  testing::TakeEveryTemporaryName(dir / "INIT.TMP");
  NativeFileSystem files;
  EXPECT_EQ(ReplaceFile(files, dir / "INIT.TMP", "new!", 4), kDosFileExists);
  EXPECT_EQ(*ReadFile(dir / "INIT.TMP"), "old");
  // A directory in the target's place is refused as a DOS create refuses it.
  testing::MakeDirectory(dir / "CONTROL.DAT");
  EXPECT_EQ(ReplaceFile(files, dir / "CONTROL.DAT", "new!", 4), kDosAccessDenied);
  EXPECT_EQ(testing::ListDirectory(dir / "CONTROL.DAT"), std::vector<std::string>{});
}

// A read-only target is refused before anything is written; a target whose
// directory the disk does not confirm is in place all the same.
TEST(ReplaceFile, RefusesAReadOnlyTargetAndTellsAnUnconfirmedOne) {
  MemoryFileSystem disk;
  disk.AddFile("GAME/INIT.TMP", "old");
  disk.SetReadOnly("GAME/INIT.TMP");
  EXPECT_EQ(ReplaceFile(disk, "GAME/INIT.TMP", "new!", 4), kDosAccessDenied);
  EXPECT_EQ(disk.Files(), (std::map<std::string, std::string>{{"GAME/INIT.TMP", "old"}}));

  disk.AddFile("GAME/CONTROL.DAT", "old");
  using Kind = FaultyFileSystem::Kind;
  FaultyFileSystem files(disk);
  ASSERT_EQ(ReplaceFile(files, "GAME/CONTROL.DAT", "new!", 4), kDosOk);
  std::vector<Kind> kinds;
  for (const auto& operation : files.Log()) kinds.push_back(operation.kind);
  // The data are synced before the rename, so that the target's name does not come to stand for
  // content that has yet to reach the disk; the directory sync can only follow the rename it
  // confirms.
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::kCreate, Kind::kWrite, Kind::kSync, Kind::kClose,
                                      Kind::kRename, Kind::kSyncDirectory}));
  FaultyFileSystem unconfirmed(disk);
  // A fresh wrapper counts from 1, and the sixth step is the directory sync: the rename, the
  // fifth, has already put the new content in place.
  unconfirmed.FailAt(6, FaultyFileSystem::Mode::kOnce);
  EXPECT_EQ(ReplaceFile(unconfirmed, "GAME/CONTROL.DAT", "new", 3), kReplaceUnconfirmed);
  EXPECT_EQ(disk.Contents("GAME/CONTROL.DAT"), "new");
}

TEST(Host, JoinsTheParametersWhenNoRawTailIsGiven) {
  testing::InProcessHost run;
  run.host.args = {"a;b", "c"};
  EXPECT_EQ(run.host.CommandTail(), "a;b c");
  // A raw tail wins over args and keeps its spaces, which a rebuilt tail would lose.
  run.host.rawCommandTail = " a;b   c ";
  EXPECT_EQ(run.host.CommandTail(), " a;b   c ");
}

}  // namespace
}  // namespace qv
