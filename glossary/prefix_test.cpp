// Every prefix of a valid QV.RES, of an additional resource file and of the
// configuration file: the run ends with the program's own message or its
// success, and all memory is given back; never a crash or a sanitizer report.
// And failed file operations while the glossary is written.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "common/buffered_streams.h"
#include "glossary/fixture/resource_fixture.h"
#include "glossary/glossary_output.h"
#include "glossary/qvtopics.h"
#include "glossary/resource_config.h"
#include "glossary/resource_file.h"
#include "platform/faulty_file_system.h"
#include "platform/forwarding_file_system.h"
#include "platform/little_endian.h"
#include "platform/memory_file_system.h"
#include "tests/support/test_support.h"

namespace qv::glossary {
namespace {

TEST(QvtopicsPrefixes, EveryPrefixEndsWithTheProgramsOwnMessage) {
  const std::string files[] = {resource_fixture::HelpFile(), resource_fixture::ExtraFile(),
                               "; Trevic Resource Configuration File\r\nextra.res ; pages\r\n"};
  const std::set<std::string> endings = {"Error in resource file: Could not read page #12345.",
                                         ". Converting..."};
  for (size_t cut = 0; cut < 3; ++cut) {
    SCOPED_TRACE("file " + std::to_string(cut));
    testing::PrefixSweep sweep{
        .program = RunQvtopics,
        .input = "a\n",
        .setUp =
            [&](MemoryFileSystem& disk, std::string_view prefix) {
              auto content = [&](size_t i) {
                return i == cut ? prefix : std::string_view(files[i]);
              };
              disk.AddFile("QV.RES", content(0));
              disk.AddFile("EXTRA.RES", content(1));
              disk.AddFile("qv-res.cfg", content(2));
            },
    };
    testing::SweepPrefixes(sweep, files[cut],
                           [&](const testing::PrefixRun& run, MemoryFileSystem& disk) {
                             EXPECT_EQ(run.exitCode, 0);
                             ASSERT_TRUE(endings.count(run.lastLine));
                             if (run.size == files[cut].size()) {
                               EXPECT_EQ(run.lastLine, ". Converting...");
                               EXPECT_TRUE(disk.Contents("INDEX.TXT").has_value());
                             }
                           });
  }
}

// The files of the fault and read sweeps pass through every buffer of a run:
// QV.RES is larger than the whole read-ahead, qv-res.cfg than the reader's
// buffer, and the glossary than the write-behind buffer.
void SetUpLargeGame(MemoryFileSystem& disk) {
  disk.AddFile("QV.RES", resource_fixture::SampleHelpFile(200));
  disk.AddFile("EXTRA.RES", resource_fixture::SampleExtraFile());
  disk.AddFile("qv-res.cfg",
               "; " + std::string(DosTextReader::kBufferSize, '-') + "\r\nextra.res\r\n");
}

// The tree entry, whose pages lie behind the index pages, to the end of QV.RES.
constexpr char kEntry[] = "b\n", kGlossary[] = "RULES.TXT";

// Every disk-changing operation fails in turn, once or from then on: the
// glossary is there whole or not at all, a replacement that failed is
// reported, and so is one that the disk did not confirm.
TEST(QvtopicsFaultSweep, AGlossaryIsWholeOrAbsentAndAFailureIsReported) {
  std::optional<std::string> whole;
  {
    MemoryFileSystem disk;
    SetUpLargeGame(disk);
    ASSERT_GT(disk.Contents("QV.RES")->size(),
              ReadAheadStream::kBlockCount * ReadAheadStream::kBlockSize);
    testing::InProcessHost run({}, kEntry, &disk);
    ASSERT_EQ(run.Run(RunQvtopics), 0);
    whole = disk.Contents(kGlossary);
    ASSERT_TRUE(whole.has_value());
    ASSERT_GT(whole->size(), GlossaryOutput::kFlushSize);
  }
  const testing::ReplacementReports reports = {
      [](const std::string& target) {
        return std::vector<std::string>{"WARNING: An I/O error occured while converting.",
                                        "Can't create " + target + "."};
      },
      [](const std::string& target) {
        return "WARNING: " + target + " written, but the disk did not confirm it.";
      }};
  testing::SweepFaults(SetUpLargeGame, [&](MemoryFileSystem& disk, FaultyFileSystem& files,
                                           FaultyFileSystem::Mode mode) {
    testing::InProcessHost run({}, kEntry, &files);
    EXPECT_EQ(run.Run(RunQvtopics), 0);
    SCOPED_TRACE(run.Output());
    auto glossary = disk.Contents(kGlossary);
    EXPECT_TRUE(!glossary || glossary == whole) << glossary->size() << " bytes";
    testing::ExpectReplacementsReported(files.Log(), run.Output(), reports);
    if (mode == FaultyFileSystem::Mode::kOnce) testing::ExpectNoTemporaryFileLeft(disk);
  });
}

// Every read fails in turn, part-way or short, once or from then on: the
// glossary is the one a run without faults writes, to the byte, or the run
// ends with its own message, and no file it reads is changed.
TEST(QvtopicsReadFaults, AGlossaryFromPagesThatCouldNotBeReadIsReported) {
  MemoryFileSystem clean;
  SetUpLargeGame(clean);
  testing::InProcessHost faultFree({}, kEntry, &clean);
  ASSERT_EQ(faultFree.Run(RunQvtopics), 0);
  MemoryFileSystem initial;
  SetUpLargeGame(initial);
  const std::vector<std::string> failures = {
      "Error in resource file: Could not read page #", "Can't open QV.RES",
      "WARNING: File extra.res is invalid", "WARNING: Can't read qv-res.cfg"};
  testing::SweepReadFaults(SetUpLargeGame, [&](MemoryFileSystem& disk, FaultyFileSystem& files) {
    testing::InProcessHost run({}, kEntry, &files);
    EXPECT_EQ(run.Run(RunQvtopics), 0);
    auto now = disk.Files();
    if (run.Output() == faultFree.Output()) {
      EXPECT_EQ(now, clean.Files()) << "the run reports success, but its glossary differs";
      return;
    }
    bool reported = false;
    for (const auto& message : failures)
      reported |= run.Output().find(message) != std::string::npos;
    EXPECT_TRUE(reported) << run.Output();
    now.erase(kGlossary);  // left as far as it got
    EXPECT_EQ(now, initial.Files());
  });
}

// A disk that refuses every read of QV.RES that reaches the blocks past the
// first ReadAheadStream::kBlockCount, up to the block that holds the
// directory, as a damaged region would.
class RefusesPagesPastTheReadAhead : public ForwardingFileSystem {
 public:
  RefusesPagesPastTheReadAhead(FileSystem& inner, int64_t directory)
      : ForwardingFileSystem(inner), directory_(directory) {}

  int Open(std::string_view name, OpenAccess access, Handle& handle) override {
    int result = ForwardingFileSystem::Open(name, access, handle);
    if (result == kDosOk && name == "QV.RES") helpFile_ = handle;
    return result;
  }
  int Read(Handle handle, void* buffer, size_t count, size_t& done) override {
    int64_t at = 0;
    if (handle == helpFile_ && Seek(handle, 0, SeekOrigin::kCurrent, at) == kDosOk &&
        at + static_cast<int64_t>(count) > kFirstRefused &&
        at < directory_ - directory_ % ReadAheadStream::kBlockSize) {
      done = 0;
      ++refused;
      return kDosReadFault;
    }
    return ForwardingFileSystem::Read(handle, buffer, count, done);
  }

  static constexpr int64_t kFirstRefused =
      ReadAheadStream::kBlockCount * ReadAheadStream::kBlockSize;
  int refused = 0;

 private:
  int64_t directory_;
  Handle helpFile_ = -1;
};

// The run stops at the first page that lies in the refused part of QV.RES,
// saying so, rather than write the glossary with zeros in its place.
TEST(QvtopicsReadFaults, APageRefusedPastTheReadAheadEndsTheRun) {
  const std::string help = resource_fixture::SampleHelpFile(200);
  const auto* bytes = reinterpret_cast<const uint8_t*>(help.data());
  const int64_t directory = GetS32(bytes + kResourceDirectoryOffset);
  ASSERT_GT(directory, RefusesPagesPastTheReadAhead::kFirstRefused + ReadAheadStream::kBlockSize);
  MemoryFileSystem disk;
  disk.AddFile("QV.RES", help);
  RefusesPagesPastTheReadAhead files(disk, directory);
  testing::InProcessHost run({}, kEntry, &files);
  EXPECT_EQ(run.Run(RunQvtopics), 0);
  EXPECT_GT(files.refused, 0);
  const std::string message = "Error in resource file: Could not read page #";
  size_t at = run.Output().rfind(message);
  ASSERT_NE(at, std::string::npos) << run.Output();
  EXPECT_TRUE(run.Output().ends_with(".\n")) << run.Output();
  // That page is one that reaches into the refused part.
  int page = std::atoi(run.Output().c_str() + at + message.size());
  bool refusedPage = false;
  for (uint16_t i = 0; i < GetU16(bytes + kResourceCountOffset); ++i) {
    const uint8_t* entry = bytes + directory + kResourceEntrySize * i;
    if (GetU16(entry + kEntryIdOffset) != page) continue;
    refusedPage = GetS32(entry + kEntryPositionOffset) + GetS32(entry + kEntrySizeOffset) >
                  RefusesPagesPastTheReadAhead::kFirstRefused;
  }
  EXPECT_TRUE(refusedPage) << "page " << page << " lies before the refused part";
}

// A qv-res.cfg that is there but cannot be opened is reported, and the
// glossary is made from QV.RES alone, as without additional files.
TEST(QvtopicsReadFaults, AConfigurationThatCannotBeOpenedIsReported) {
  class RefusesConfig : public ForwardingFileSystem {
   public:
    using ForwardingFileSystem::ForwardingFileSystem;
    int Open(std::string_view name, OpenAccess access, Handle& handle) override {
      if (name == kResourceConfigName) return kDosAccessDenied;
      return ForwardingFileSystem::Open(name, access, handle);
    }
  };
  MemoryFileSystem alone;
  alone.AddFile("QV.RES", resource_fixture::SampleHelpFile(200));
  testing::InProcessHost withoutConfig({}, kEntry, &alone);
  ASSERT_EQ(withoutConfig.Run(RunQvtopics), 0);
  MemoryFileSystem disk;
  SetUpLargeGame(disk);
  RefusesConfig files(disk);
  testing::InProcessHost run({}, kEntry, &files);
  EXPECT_EQ(run.Run(RunQvtopics), 0);
  EXPECT_NE(run.Output().find("WARNING: Can't read qv-res.cfg\n"), std::string::npos)
      << run.Output();
  EXPECT_EQ(disk.Contents(kGlossary), alone.Contents(kGlossary));
}

}  // namespace
}  // namespace qv::glossary
