// Tests of what only the Windows host does: both separators, wide names, the
// handle table, read-only files and the mapping of Windows error codes.
#include "platform/windows_file_system.h"

#include <windows.h>

#include <filesystem>
#include <vector>

#include "platform/dos_error.h"
#include "platform/windows_command_line.h"
#include "tests/support/test_support.h"

namespace qv {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The file is made under an upper-case name with a backslash and read back under a lower-case one
// with a slash, so both must reach the same entry. The listing then shows that the file keeps the
// spelling it was created with.
TEST(WindowsFileSystem, TakesBothSeparatorsAndAnyCase) {
  TempDir dir;
  testing::MakeDirectory(dir / "game");
  WindowsFileSystem files;
  FileSystem::Handle handle;
  ASSERT_EQ(files.Create(dir / "GAME\\SHIP3.DAT", handle), kDosOk);
  size_t done;
  ASSERT_EQ(files.Write(handle, "ship", 4, done), kDosOk);
  ASSERT_EQ(files.Close(handle), kDosOk);
  ASSERT_EQ(files.Open(dir / "game/ship3.dat", OpenAccess::kReadOnly, handle), kDosOk);
  char buffer[8];
  // Eight bytes are asked for but the file holds four. The read still succeeds and done says how
  // many arrived, so the string below is built from done and not from the buffer's size.
  ASSERT_EQ(files.Read(handle, buffer, sizeof buffer, done), kDosOk);
  EXPECT_EQ(std::string(buffer, done), "ship");
  ASSERT_EQ(files.Close(handle), kDosOk);
  EXPECT_EQ(testing::ListDirectory(dir / "game"), std::vector<std::string>{"SHIP3.DAT"});
}

// Names are code page 437 and reach Windows in their host spelling; a
// character code page 437 lacks comes escaped (code_page.h).
TEST(WindowsFileSystem, NamesAreCodePage437AndGetTheirHostSpelling) {
  TempDir dir;
  // The bytes \x84 and \xFE are single characters of code page 437 and grow to two and three bytes
  // of UTF-8. The \r marks the escape: it vanishes from the host name, and \xD0\xB8 after it
  // passes through as the UTF-8 of one letter.
  const std::string name = "sp\x84t \xFE \r\xD0\xB8.dat";
  const std::string host = "sp\xC3\xA4t \xE2\x96\xA0 \xD0\xB8.dat";  // "spät ■ и.dat"
  WindowsFileSystem files;
  FileSystem::Handle handle;
  ASSERT_EQ(files.Create(dir / name, handle), kDosOk);
  ASSERT_EQ(files.Close(handle), kDosOk);
  EXPECT_EQ(testing::ListDirectory(dir.path()), std::vector<std::string>{host});
  EXPECT_TRUE(PathExists(files, dir / name));
  EXPECT_EQ(files.Rename(dir / name, dir / "plain.dat"), kDosOk);
  EXPECT_EQ(testing::ListDirectory(dir.path()), std::vector<std::string>{"plain.dat"});
}

// The same file opened three times takes three slots, because the limit counts handles and not
// files.
TEST(WindowsFileSystem, AFullHandleTableGivesCode4) {
  TempDir dir;
  WriteFile(dir / "f", "x");
  WindowsFileSystem files(3);
  FileSystem::Handle handles[3];
  for (auto& handle : handles)
    ASSERT_EQ(files.Open(dir / "f", OpenAccess::kReadOnly, handle), kDosOk);
  // Handles 0 to 4 are the standard devices in DOS, so the first slot must not give a number below
  // 5.
  EXPECT_GE(handles[0], 5);
  EXPECT_NE(handles[0], handles[1]);
  FileSystem::Handle more;
  EXPECT_EQ(files.Open(dir / "f", OpenAccess::kReadOnly, more), kDosTooManyOpenFiles);
  // A create needs a slot just as an open does, so a new name meets the same limit.
  EXPECT_EQ(files.Create(dir / "g", more), kDosTooManyOpenFiles);
  ASSERT_EQ(files.Close(handles[1]), kDosOk);
  // A second close must be refused while the slot is free. Once the open below has reused the
  // number, the old handle would name the new file.
  EXPECT_EQ(files.Close(handles[1]), kDosInvalidHandle);
  ASSERT_EQ(files.Open(dir / "f", OpenAccess::kReadOnly, more), kDosOk);
  EXPECT_EQ(more, handles[1]);  // the lowest free handle, as DOS gives it
  size_t done;
  char byte;
  // 999 lies far beyond a table of three slots, so the lookup must check the range before it reads
  // a slot.
  EXPECT_EQ(files.Read(999, &byte, 1, done), kDosInvalidHandle);
}

TEST(WindowsFileSystem, AReadOnlyFileDeniesWritingAndDeleting) {
  TempDir dir;
  WriteFile(dir / "locked.dat", "keep");
  // The attribute is set through Win32 directly, since the class under test has no call that sets
  // attributes.
  ASSERT_TRUE(
      SetFileAttributesW(WideHostName(dir / "locked.dat").c_str(), FILE_ATTRIBUTE_READONLY));
  WindowsFileSystem files;
  FileSystem::Handle handle;
  uint16_t attributes = 0;
  ASSERT_EQ(files.GetAttributes(dir / "LOCKED.DAT", attributes), kDosOk);
  // Masked, because Windows may report other bits too, such as the archive attribute of a new
  // file.
  EXPECT_EQ(attributes & kAttrReadOnly, kAttrReadOnly);
  EXPECT_EQ(files.Open(dir / "locked.dat", OpenAccess::kReadWrite, handle), kDosAccessDenied);
  // Creating over an existing file would empty it, so this must fail before anything is cut. The
  // content check at the end shows that none of the three refused calls touched the bytes.
  EXPECT_EQ(files.Create(dir / "locked.dat", handle), kDosAccessDenied);
  EXPECT_EQ(files.Delete(dir / "locked.dat"), kDosAccessDenied);
  EXPECT_EQ(*ReadFile(dir / "locked.dat"), "keep");
}

// The target is given as OLD while the directory holds old. One entry must remain, spelled as the
// replaced file was and holding the bytes of the renamed one.
TEST(WindowsFileSystem, RenameReplacesTheTargetInOneStep) {
  TempDir dir;
  WriteFile(dir / "new", "new");
  WriteFile(dir / "old", "old");
  WindowsFileSystem files;
  EXPECT_EQ(files.Rename(dir / "new", dir / "OLD"), kDosOk);
  EXPECT_EQ(testing::ListDirectory(dir.path()), std::vector<std::string>{"old"});
  EXPECT_EQ(*ReadFile(dir / "old"), "new");
  // The first rename took the source name away, so repeating it finds no file, although the target
  // exists.
  EXPECT_EQ(files.Rename(dir / "new", dir / "old"), kDosFileNotFound);
  EXPECT_EQ(files.SyncDirectoryOf(dir / "old"), kDosOk);
}

// Codes that DOS already had, such as 2, 5 and 32, keep their numbers. Later Windows codes fold
// into the nearest DOS one: ERROR_ALREADY_EXISTS is 183 in Windows and comes out as 80, like
// ERROR_FILE_EXISTS.
TEST(DosErrorFromWindows, KeepsDosCodesAndMapsTheLaterOnes) {
  struct Case {
    DWORD windows;
    int dos;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, 2},  {ERROR_PATH_NOT_FOUND, 3},     {ERROR_TOO_MANY_OPEN_FILES, 4},
      {ERROR_ACCESS_DENIED, 5},   {ERROR_SHARING_VIOLATION, 32}, {ERROR_FILE_EXISTS, 80},
      {ERROR_INVALID_NAME, 3},    {ERROR_DIRECTORY, 3},          {ERROR_DIR_NOT_EMPTY, 5},
      {ERROR_ALREADY_EXISTS, 80}, {ERROR_NEGATIVE_SEEK, 87},     {ERROR_HANDLE_EOF, 31},
      {ERROR_IO_DEVICE, 31},
  };
  for (const auto& c : cases) EXPECT_EQ(DosErrorFromWindows(c.windows), c.dos) << c.windows;
}

// Command lines as a user types them: blanks stay in the tail, quote marks go
// as the C run-time takes them, and the parameters are split by its rules.
TEST(WindowsCommandLine, GivesTheTailAsTypedAndTheParametersAsSplit) {
  // The tail loses the program name, the blanks before the first parameter and the quote marks
  // that only group, but keeps inner and trailing blanks. Inside quotes a doubled mark stands for
  // one literal mark. Two backslashes before a mark give one backslash and leave the mark its
  // grouping role, while a backslash before another character stays as it is.
  struct Case {
    const wchar_t* line;
    std::string tail;
    std::vector<std::string> parameters;
  } cases[] = {
      {L"qvenrol", "", {}},
      {L"qvenrol   ", "", {}},
      {L"qvenrol   a.res ; my  note ", "a.res ; my  note ", {"a.res", ";", "my", "note"}},
      {L"\"C:\\Program Files\\qvenrol.exe\" a.res \"; my note\"",
       "a.res ; my note",
       {"a.res", "; my note"}},
      {L"qv.exe \"a \"\"b\"\" c\" d", "a \"b\" c d", {"a \"b\" c", "d"}},
      {L"qv.exe a\\\\\"b c\" \\\"q \\x", "a\\b c \"q \\x", {"a\\b c", "\"q", "\\x"}},
      {L"qv.exe \t\"\"\t", "\t", {""}},
      {L"qv.exe sp\u00E4t", "sp\xC3\xA4t", {"sp\xC3\xA4t"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowsCommandTail(c.line), c.tail);
    // Tail and parameters are compared separately because one cannot be derived from the other: an
    // empty quoted pair adds nothing to the tail but still counts as one empty parameter.
    EXPECT_EQ(WindowsParameters(c.line), c.parameters) << c.tail;
  }
}

// "/" begins no absolute path on Windows: even a parameter that names an
// existing directory on the current drive is an option group.
TEST(Host, TakesEveryParameterBeginningWithASlashAsOptions) {
  TempDir dir;
  testing::MakeDirectory(dir / "game");
  // The current directory belongs to the whole process, so it is saved here and put back at the
  // end for the tests that follow.
  std::filesystem::path saved = std::filesystem::current_path();
  // A path without a drive letter is resolved against the current drive, which must therefore be
  // the one that holds the temporary directory.
  std::filesystem::current_path(std::filesystem::path(dir.path()));
  std::string onThisDrive = (dir / "game").substr(2);  // without "C:"
  testing::InProcessHost run;
  // Checked first, so that the refusal below comes from the leading separator and not from a
  // missing directory.
  EXPECT_TRUE(PathExists(run.files, onThisDrive));
  EXPECT_FALSE(run.host.IsPathParameter(onThisDrive));
  EXPECT_FALSE(run.host.IsPathParameter("/d/x"));
  std::filesystem::current_path(saved);
}

}  // namespace
}  // namespace qv
