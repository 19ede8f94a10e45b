/*
 * Checks the disk in memory through the same calls a program makes: name matching, error codes,
 * and what a handle limit and a full disk do. Each test builds its own disk, so no state passes
 * between tests. Writing goes through handles, while Files() shows the result without one.
 */
#include "platform/memory_file_system.h"

#include <gtest/gtest.h>

#include "platform/dos_error.h"

namespace qv {
namespace {

TEST(MemoryFileSystem, FindsNamesIgnoringCaseAndKeepsTheirSpelling) {
  MemoryFileSystem files;
  files.AddFile("game/player3.rst", "rst");
  FileSystem::Handle handle;
  ASSERT_EQ(files.Open("GAME\\PLAYER3.RST", OpenAccess::kReadOnly, handle), kDosOk);
  char buffer[8];
  size_t done;
  ASSERT_EQ(files.Read(handle, buffer, sizeof buffer, done), kDosOk);
  EXPECT_EQ(std::string(buffer, done), "rst");
  files.Close(handle);
  // The file exists, so Create cuts it and its first spelling stays; SHIP3.DAT below is new and
  // takes the spelling given, with "/" for "\".
  ASSERT_EQ(files.Create("GAME\\PLAYER3.RST", handle), kDosOk);
  files.Write(handle, "new", 3, done);
  files.Close(handle);
  ASSERT_EQ(files.Create("GAME\\SHIP3.DAT", handle), kDosOk);
  files.Close(handle);
  EXPECT_EQ(files.Files(), (std::map<std::string, std::string>{{"game/player3.rst", "new"},
                                                               {"GAME/SHIP3.DAT", ""}}));
}

TEST(MemoryFileSystem, ReportsTheHostLayersErrorCodes) {
  MemoryFileSystem files;
  files.AddDirectory("sub");
  files.SetHandleLimit(1);
  FileSystem::Handle handle;
  EXPECT_EQ(files.Open("missing", OpenAccess::kReadOnly, handle), kDosFileNotFound);
  EXPECT_EQ(files.Open("nodir\\missing", OpenAccess::kReadOnly, handle), kDosPathNotFound);
  EXPECT_EQ(files.Open("SUB", OpenAccess::kReadOnly, handle), kDosAccessDenied);
  EXPECT_EQ(files.Delete("sub"), kDosAccessDenied);
  ASSERT_EQ(files.Create("a", handle), kDosOk);
  FileSystem::Handle second;
  // "a" is still open and uses up the limit of 1.
  EXPECT_EQ(files.Create("b", second), kDosTooManyOpenFiles);
  files.Close(handle);
}

TEST(MemoryFileSystem, AFullDiskGivesShortWritesAndRenameReplaces) {
  MemoryFileSystem files;
  files.SetDiskSize(5);
  files.AddFile("INIT.TMP", "ab");
  FileSystem::Handle handle;
  ASSERT_EQ(files.Create("x.new", handle), kDosOk);
  size_t done;
  ASSERT_EQ(files.Write(handle, "12345", 5, done), kDosOk);
  // Two of the 5 bytes are taken by "ab", so 3 fit; the call still succeeds and only `done` tells.
  EXPECT_EQ(done, 3u);
  files.Close(handle);
  ASSERT_EQ(files.Rename("X.NEW", "init.tmp"), kDosOk);
  EXPECT_EQ(files.Files(), (std::map<std::string, std::string>{{"INIT.TMP", "123"}}));
}

}  // namespace
}  // namespace qv
