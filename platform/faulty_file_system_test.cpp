#include "platform/faulty_file_system.h"

#include "platform/dos_error.h"
#include "tests/support/test_support.h"

namespace qv {
namespace {

// Every k in turn: the state file is either old or new, never partial, and no
// temporary file is left.
TEST(FaultyFileSystem, ReplaceFileLeavesOldOrNewContentWhateverFails) {
  for (auto mode : {FaultyFileSystem::Mode::kOnce, FaultyFileSystem::Mode::kFromThenOn}) {
    for (uint64_t k = 1;; ++k) {
      testing::TempDir dir;
      testing::WriteFile(dir / "INIT.TMP", "old");
      NativeFileSystem host;
      FaultyFileSystem files(host);
      files.FailAt(k, mode);
      int result = ReplaceFile(files, dir / "INIT.TMP", "new!", 4);
      std::string content = *testing::ReadFile(dir / "INIT.TMP");
      EXPECT_TRUE(content == "old" || content == "new!") << "k=" << k;
      if (result == kDosOk) {
        EXPECT_EQ(content, "new!") << "k=" << k;
      }
      if (mode == FaultyFileSystem::Mode::kOnce) {
        EXPECT_EQ(testing::ListDirectory(dir.path()), std::vector<std::string>{"INIT.TMP"})
            << "k=" << k;
      }
      if (files.Failures() == 0) break;
    }
  }
}

TEST(FaultyFileSystem, AFailedWriteLooksLikeAFullDisk) {
  testing::TempDir dir;
  NativeFileSystem host;
  FaultyFileSystem files(host);
  files.FailAt(2, FaultyFileSystem::Mode::kOnce);
  FileSystem::Handle handle;
  ASSERT_EQ(files.Create(dir / "f", handle), kDosOk);
  size_t done = 99;
  EXPECT_EQ(files.Write(handle, "abcde", 5, done), kDosOk);
  EXPECT_EQ(done, 2u);  // what fits is written, as on a real disk
  EXPECT_EQ(files.Write(handle, "xyz", 3, done), kDosOk);
  EXPECT_EQ(done, 3u);
  EXPECT_EQ(files.Close(handle), kDosOk);
  EXPECT_EQ(files.Operations(), 4u);
  EXPECT_EQ(*testing::ReadFile(dir / "f"), "abxyz");
}

// A read that fails part-way delivers half and reports a read fault; a short
// one delivers half without an error, and ReadFully asks again for the rest.
// Reads are not counted with the operations that change the disk.
TEST(FaultyFileSystem, AReadFailsPartWayOrComesUpShort) {
  MemoryFileSystem disk;
  disk.AddFile("f", "abcdefgh");
  FaultyFileSystem files(disk);
  FileSystem::Handle handle;
  ASSERT_EQ(files.Open("f", OpenAccess::kReadOnly, handle), kDosOk);
  char buffer[8] = {};
  size_t done = 0;
  files.FailReadAt(1, FaultyFileSystem::Mode::kOnce, FaultyFileSystem::ReadFault::kError);
  EXPECT_EQ(files.Read(handle, buffer, 8, done), kDosReadFault);
  EXPECT_EQ(std::string(buffer, done), "abcd");
  EXPECT_EQ(files.Read(handle, buffer, 8, done), kDosOk);
  EXPECT_EQ(std::string(buffer, done), "efgh");

  int64_t position = 0;
  ASSERT_EQ(files.Seek(handle, 0, SeekOrigin::kStart, position), kDosOk);
  files.FailReadAt(3, FaultyFileSystem::Mode::kFromThenOn, FaultyFileSystem::ReadFault::kShort);
  EXPECT_EQ(files.Read(handle, buffer, 7, done), kDosOk);
  EXPECT_EQ(std::string(buffer, done), "abcd");
  EXPECT_EQ(ReadFully(files, handle, buffer, 8, done), kDosOk);
  EXPECT_EQ(std::string(buffer, done), "efgh");
  EXPECT_EQ(files.Reads(), 7u);  // "efgh" in halves: "ef", "g", "h", then the end
  EXPECT_EQ(files.ReadFailures(), 1u + 5u);
  EXPECT_EQ(files.Operations(), 0u);
  EXPECT_EQ(files.Close(handle), kDosOk);
}

}  // namespace
}  // namespace qv
