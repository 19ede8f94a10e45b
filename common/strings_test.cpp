/*
 * Checks the text, path, file and heap routines on small inputs with known answers, above all at
 * their bounds: 255 characters for a text, 79 for a path, an exhausted heap. The file test works
 * in a temporary directory through the native file system, the heap test on a heap of its own
 * whose use is counted after each step.
 */
#include "common/strings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/test_support.h"

namespace qv {
namespace {

TEST(Text, IsCutAtItsBoundWithoutNotice) {
  Text text(std::string(300, 'a'));
  EXPECT_EQ(text.length(), 255u);
  AppendChar(text, 'b');
  EXPECT_EQ(text.length(), 255u);
  // The last character is still 'a', so the 'b' was dropped and did not replace anything.
  EXPECT_EQ(text.back(), 'a');
  Text small("ab");
  small.Append("cdef", 4);
  EXPECT_EQ(small, Text("abcd"));
}

TEST(ReplaceFileName, Cases) {
  struct Case {
    std::string path;
    std::string name;
    std::string replaced;
  } cases[] = {
      {"C:\\GAMES\\PROG.EXE", "", "C:\\GAMES\\"},
      {"PROG.EXE", "X.CFG", "X.CFG"},
      {"A/B", "C", "A/C"},
      {"C:PROG", "QV-RES.CFG", "C:QV-RES.CFG"},
      {"D\\P", std::string(100, 'n'), "D\\" + std::string(77, 'n')},
  };
  for (const auto& c : cases) {
    Text path(c.path);
    ReplaceFileName(path, Text(c.name));
    EXPECT_EQ(path.str(), c.replaced) << c.path;
  }
}

TEST(Trimming, SpacesOnlyOrAllBlanks) {
  EXPECT_EQ(Trimmed(Text("  a b  ")).str(), "a b");
  EXPECT_EQ(Trimmed(Text("    ")).str(), "");
  EXPECT_EQ(Trimmed(Text("\ta ")).str(), "\ta");
  // The length is given because the literal holds a NUL, at which a plain C string would end.
  Text both(std::string("\t x \0", 5));
  Trim(both, kTrimBoth);
  EXPECT_EQ(both.str(), "x");
  Text start(std::string("\0 x \t", 5));
  Trim(start, kTrimStart);
  EXPECT_EQ(start.str(), "x \t");
}

TEST(UpperCase, ChangesOnlyAsciiSmallLetters) {
  // "{" directly follows "z" in ASCII, so a range one too wide would show here.
  EXPECT_EQ(UpperCase(Text("abz09-_{\x80\xE1\xFF")).str(), "ABZ09-_{\x80\xE1\xFF");
}

TEST(FileExists, AnswersFalseForDirectoriesAndMissingFiles) {
  testing::TempDir dir;
  testing::WriteFile(dir / "chart1.qv", "x");
  NativeFileSystem files;
  EXPECT_TRUE(FileExists(files, Text(dir / "CHART1.QV")));
  EXPECT_FALSE(FileExists(files, Text(dir.path())));
  EXPECT_FALSE(FileExists(files, Text(dir / "chart2.qv")));
  // A long name is looked up whole, not cut to another file's name.
  std::string longName = dir / std::string(120, 'f');
  // Only the name cut to 80 characters exists now; a lookup that shortened the long name would
  // find this file and answer true.
  testing::WriteFile(longName.substr(0, 80), "x");
  files.ForgetCachedNames();  // files written from outside are seen by a new run
  EXPECT_FALSE(FileExists(files, Text(longName)));
  testing::WriteFile(longName, "x");
  files.ForgetCachedNames();
  EXPECT_TRUE(FileExists(files, Text(longName)));
}

TEST(HeapTexts, CopyFreeAndZeroedBlocks) {
  Heap heap;
  EXPECT_EQ(NewString(heap, Text()), nullptr);
  EXPECT_EQ(heap.Used(), 0);
  DisposeString(heap, nullptr);
  HeapText text = NewString(heap, Text("abc"));
  ASSERT_NE(text, nullptr);
  // Three characters and the length byte.
  EXPECT_EQ(heap.Used(), 4);
  EXPECT_EQ(TextOf(text).str(), "abc");
  DisposeString(heap, text);
  EXPECT_EQ(heap.Used(), 0);

  auto* block = static_cast<uint8_t*>(AllocateZeroed(heap, 1000));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(block[i], 0);
  heap.Free(block, 1000);

  heap.SetLimit(3);
  EXPECT_EQ(AllocateZeroed(heap, 4), nullptr);
  // "abc" needs 4 bytes with its length byte, one more than the limit.
  EXPECT_EQ(NewString(heap, Text("abc")), nullptr);
}

}  // namespace
}  // namespace qv
