// The resource file reader and the validity test, in-process over real files.
#include "glossary/resource_file.h"

#include <gtest/gtest.h>

#include <map>

#include "glossary/fixture/resource_fixture.h"
#include "tests/support/test_support.h"

namespace qv::glossary {
namespace {

using resource_fixture::ResourceFileBuilder;
using testing::InProcessHost;
using testing::TempDir;
using testing::WriteFile;

// Each test writes real files to a temporary directory and opens them through one in-process host.
// The files a test opens share that host's heap and are destroyed with the test body, before the
// fixture's members go.
class ResourceFileTest : public ::testing::Test {
 protected:
  std::unique_ptr<ResourceFile> Open(const std::string& name, const std::string& bytes) {
    WriteFile(dir_ / name, bytes);
    auto stream =
        std::make_unique<DosFileStream>(host_.files, Text(dir_ / name), DosFileStream::kOpenRead);
    // Keeps a file that did not open apart from one that Init refused, since several tests expect
    // a null result from Init.
    EXPECT_EQ(stream->Status, kStreamOk);
    return ResourceFile::Init(host_.heap, std::move(stream));
  }

  // The selected resource's bytes, read as a page is.
  static std::string Selected(ResourceFile& file) {
    // Filled with question marks so that a byte the read left untouched differs from the zeros
    // expected beyond the end of a file.
    std::string bytes(file.SelectedSize(), '?');
    file.ReadBlock(bytes.data(), static_cast<uint16_t>(bytes.size()));
    return bytes;
  }

  TempDir dir_;
  InProcessHost host_;
};

TEST_F(ResourceFileTest, SelectsTheFirstEntryWithTheIdAndReadsItsBytes) {
  // The index orders these entries as id 3 (entry 1), id 7 (entry 0), id 7 (entry 2), so a lookup
  // of 7 must give "seven" and not "again".
  auto file =
      Open("a.res", ResourceFileBuilder().Add(7, "seven").Add(3, "three").Add(7, "again").Build());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->EntryCount(), 3);
  ASSERT_TRUE(file->Select(3));
  EXPECT_EQ(file->GetSize(), 5);
  EXPECT_EQ(Selected(*file), "three");
  ASSERT_TRUE(file->Select(7));
  EXPECT_EQ(Selected(*file), "seven");
  // Counted from the start of the resource, not of the file: the five bytes of "seven" have just
  // been read.
  EXPECT_EQ(file->GetPos(), 5);
  EXPECT_FALSE(file->Select(8));
}

TEST_F(ResourceFileTest, ALargeDirectoryInAnyOrderGivesTheFirstEntryOfEachId) {
  ResourceFileBuilder builder;
  std::map<uint16_t, std::string> first;
  for (int i = 0; i < 1500; ++i) {
    // Scatters the ids over both ends of the 16-bit range, 0 to 699 and 64836 to 65535, in no
    // sorted order and with repeats. Entries 1 and 701, for example, both get id 219, and the
    // first must win.
    auto id = static_cast<uint16_t>(i % 3 == 0 ? 65535 - (i * 7919) % 700 : (i * 7919) % 700);
    std::string text = "entry " + std::to_string(i);
    builder.Add(id, text);
    first.emplace(id, text);  // kept only for the first entry of the id
  }
  auto file = Open("large.res", builder.Build());
  ASSERT_NE(file, nullptr);
  // The counter is wider than an id because a 16-bit one would wrap from 65535 to 0 and the loop
  // would not end.
  for (uint32_t id = 0; id <= 65535; ++id) {
    auto expected = first.find(static_cast<uint16_t>(id));
    // Checks both directions: ids that were added are found, and the unused ones between them are
    // not.
    ASSERT_EQ(file->Select(static_cast<uint16_t>(id)), expected != first.end()) << id;
    if (expected != first.end()) {
      EXPECT_EQ(Selected(*file), expected->second) << id;
    }
  }
}

TEST_F(ResourceFileTest, ChainLooksUpTheHeadFirstThenEachFileAfterIt) {
  auto main = Open("main.res", ResourceFileBuilder().Add(1, "main1").Add(2, "main2").Build());
  auto first = Open("first.res", ResourceFileBuilder().Add(2, "first2").Add(3, "first3").Build());
  auto second = Open("second.res", ResourceFileBuilder().Add(3, "second3").Build());
  // Built from the back: first must receive main before it is moved into second itself. Lookups
  // then go through second, first and main in that order.
  first->AppendNext(std::move(main));
  second->AppendNext(std::move(first));
  ResourceFile& head = *second;
  ASSERT_TRUE(head.Select(1));
  // The size comes up from two files further down, through the Select call of each file on the
  // way.
  EXPECT_EQ(head.GetSize(), 5);
  EXPECT_EQ(Selected(head), "main1");
  // Files first and main both hold id 2; the one nearer the head wins.
  ASSERT_TRUE(head.Select(2));
  EXPECT_EQ(Selected(head), "first2");
  ASSERT_TRUE(head.Select(3));
  EXPECT_EQ(Selected(head), "second3");
  EXPECT_FALSE(head.Select(4));
}

TEST_F(ResourceFileTest, FileShorterThanItsHeaderHasNoPagesAndPassesLookupsOn) {
  auto main = Open("main.res", ResourceFileBuilder().Add(1, "main1").Build());
  // Three bytes where the header needs eight. The short read leaves the header zeroed, so the
  // count is 0 and no directory is allocated.
  auto stub = Open("stub.res", "RZ\x08");
  ASSERT_NE(stub, nullptr);
  EXPECT_EQ(stub->EntryCount(), 0);
  stub->AppendNext(std::move(main));
  ASSERT_TRUE(stub->Select(1));
  EXPECT_EQ(Selected(*stub), "main1");
}

TEST_F(ResourceFileTest, ForeignSignatureIsStillRead) {
  // Init does not look at the signature; only IsValidResourceFile does.
  auto file = Open("x.res", ResourceFileBuilder().Signature(0x4B4F).Add(5, "five").Build());
  ASSERT_TRUE(file->Select(5));
  EXPECT_EQ(Selected(*file), "five");
}

TEST_F(ResourceFileTest, HostileDirectoriesNeverReadOutsideTheFile) {
  // A directory past the end of the file reads as zeros: one entry of id 0
  // and size 0, no other page.
  auto beyond =
      Open("beyond.res", ResourceFileBuilder().Add(1, "one").DirectoryOffset(5000).Build());
  ASSERT_NE(beyond, nullptr);
  EXPECT_FALSE(beyond->Select(1));
  ASSERT_TRUE(beyond->Select(0));
  EXPECT_EQ(beyond->GetSize(), 0);

  // Entries pointing past the end, or beyond what a seek can reach, read as
  // zeros.
  auto far = Open("far.res", ResourceFileBuilder()
                                 .AddRawEntry(1, 1000, 4)
                                 .AddRawEntry(2, 0xFFFFFFF0u, 4)
                                 .AddRawEntry(3, 0x7FFFFFFEu, 4)
                                 .Build());
  // Position 0xFFFFFFF0 lies above the largest seek target, so Seek holds it at 0x7FFFFFFF.
  // Position 0x7FFFFFFE is passed on unchanged, and the four bytes asked for there would run past
  // that limit.
  for (uint16_t id : {1, 2, 3}) {
    ASSERT_TRUE(far->Select(id));
    EXPECT_EQ(Selected(*far), std::string(4, '\0')) << id;
  }
}

TEST_F(ResourceFileTest, DirectoryLargerThanTheLimitOrTheFreeMemoryIsNotHeld) {
  EXPECT_EQ(Open("huge.res", ResourceFileBuilder().EntryCount(6001).Build()), nullptr);
  EXPECT_EQ(Open("most.res", ResourceFileBuilder().EntryCount(65535).Build()), nullptr);
  EXPECT_NE(Open("limit.res", ResourceFileBuilder().EntryCount(6000).Build()), nullptr);
  // Leaves room for 59999 bytes: 6000 entries need 60000 and are refused, 5999 need 59990 and fit.
  // The sorted index is a std::vector and takes nothing from this heap.
  host_.heap.SetLimit(host_.heap.Used() + 59999);
  EXPECT_EQ(Open("tight.res", ResourceFileBuilder().EntryCount(6000).Build()), nullptr);
  EXPECT_NE(Open("fits.res", ResourceFileBuilder().EntryCount(5999).Build()), nullptr);
}

TEST(ResourceValidity, AcceptsOnlyWellFormedHeadersWithinTheFile) {
  struct Case {
    const char* what;
    std::string file;
    bool valid;
  };
  // The header claims 6000 entries although one was added; the resize below supplies the missing
  // bytes.
  std::string full = ResourceFileBuilder().Add(1, "abc").EntryCount(6000).Build();
  full.resize(8 + 3 + 60000, '\0');  // the directory ends exactly at the end
  // The bounds are tried from both sides where possible. In the last case, two entries behind one
  // byte of data would need 8 + 1 + 20 = 29 bytes, but only one entry was written.
  const Case cases[] = {
      {"plain", ResourceFileBuilder().Add(1, "page").Build(), true},
      {"empty directory", ResourceFileBuilder().Build(), true},
      {"6000 entries ending at the end", full, true},
      {"one byte less", resource_fixture::Truncated(full, full.size() - 1), false},
      {"7 bytes", resource_fixture::Truncated(ResourceFileBuilder().Build(), 7), false},
      {"signature", resource_fixture::FlippedByte(ResourceFileBuilder().Add(1, "a").Build(), 1),
       false},
      {"directory offset 7", ResourceFileBuilder().DirectoryOffset(7).Build(), false},
      {"negative offset", ResourceFileBuilder().DirectoryOffset(0x80000008u).Build(), false},
      {"offset past the end", ResourceFileBuilder().DirectoryOffset(9).Build(), false},
      {"6001 entries", ResourceFileBuilder().EntryCount(6001).Build(), false},
      {"directory past the end", ResourceFileBuilder().Add(1, "a").EntryCount(2).Build(), false},
  };
  for (const Case& c : cases) {
    auto header = reinterpret_cast<const uint8_t*>(c.file.data());
    // Capped at the header size, as a caller reading the header would get it. The 7-byte file
    // passes 7 and is turned down before a field is looked at.
    uint16_t read = static_cast<uint16_t>(std::min<size_t>(c.file.size(), 8));
    EXPECT_EQ(IsValidResourceFile(header, read, static_cast<int64_t>(c.file.size())), c.valid)
        << c.what;
  }
}

}  // namespace
}  // namespace qv::glossary
