// Every prefix of a valid QV.RES, of an additional resource file and of the
// configuration file: the run ends with the program's own message or its
// success, and all memory is given back; never a crash or a sanitizer report.
// And failed file operations while the glossary is written.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "glossary/fixture/resource_fixture.h"
#include "glossary/qvtopics.h"
#include "platform/faulty_file_system.h"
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

// Every disk-changing operation fails in turn, once or from then on: the
// glossary is written whole, or the run says it is not (a failed close too:
// the data may not be on the disk).
TEST(QvtopicsFaultSweep, AGlossaryThatIsNotWholeIsReported) {
  const std::string warning = "WARNING: An I/O error occured while converting.";
  auto setUp = [](MemoryFileSystem& disk) {
    disk.AddFile("QV.RES", resource_fixture::HelpFile());
    disk.AddFile("EXTRA.RES", resource_fixture::ExtraFile());
    disk.AddFile("qv-res.cfg", "extra.res\r\n");
  };
  std::optional<std::string> whole;
  {
    MemoryFileSystem disk;
    setUp(disk);
    testing::InProcessHost run({}, "a\n", &disk);
    ASSERT_EQ(run.Run(RunQvtopics), 0);
    whole = disk.Contents("INDEX.TXT");
    ASSERT_TRUE(whole.has_value());
  }
  testing::SweepFaults(
      setUp, [&](MemoryFileSystem& disk, FaultyFileSystem& files, FaultyFileSystem::Mode) {
        testing::InProcessHost run({}, "a\n", &files);
        EXPECT_EQ(run.Run(RunQvtopics), 0);
        SCOPED_TRACE(run.Output());
        bool glossaryFault = false;
        for (const auto& op : files.Log()) glossaryFault |= op.failed && op.name == "INDEX.TXT";
        if (glossaryFault || disk.Contents("INDEX.TXT") != whole) {
          EXPECT_TRUE(run.Output().find(warning) != std::string::npos ||
                      run.Output().ends_with("Can't create INDEX.TXT.\n"));
        }
      });
}

// Every read fails in turn, part-way or short, once or from then on: the
// glossary is the one a run without faults writes, to the byte, or the run
// ends with its own message, and no file it reads is changed.
TEST(QvtopicsReadFaults, AGlossaryFromPagesThatCouldNotBeReadIsReported) {
  auto setUp = [](MemoryFileSystem& disk) {
    disk.AddFile("QV.RES", resource_fixture::HelpFile());
    disk.AddFile("EXTRA.RES", resource_fixture::ExtraFile());
    disk.AddFile("qv-res.cfg", "extra.res\r\n");
  };
  MemoryFileSystem clean;
  setUp(clean);
  testing::InProcessHost faultFree({}, "a\n", &clean);
  ASSERT_EQ(faultFree.Run(RunQvtopics), 0);
  MemoryFileSystem initial;
  setUp(initial);
  const std::vector<std::string> failures = {
      "Error in resource file: Could not read page #", "Can't open QV.RES",
      "WARNING: File extra.res is invalid", "WARNING: Can't read qv-res.cfg"};
  testing::SweepReadFaults(setUp, [&](MemoryFileSystem& disk, FaultyFileSystem& files) {
    testing::InProcessHost run({}, "a\n", &files);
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
    now.erase("INDEX.TXT");  // left as far as it got
    EXPECT_EQ(now, initial.Files());
  });
}

}  // namespace
}  // namespace qv::glossary
