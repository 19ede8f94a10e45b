// Every prefix of a valid starcharts file, merged with a sound one and spread:
// the run ends with the program's own message or its success, and chart.qv is
// either replaced by a whole merge or left as it was.
#include <gtest/gtest.h>

#include "merger/fixture/chart_builder.h"
#include "merger/qvfuse.h"
#include "platform/memory_file_system.h"
#include "tests/support/test_support.h"

namespace qv::merger {
namespace {

TEST(QvfusePrefixes, EveryPrefixEndsWithTheProgramsOwnMessage) {
  std::string chart = chart_fixture::SmallChart(2);
  std::string sound = chart_fixture::SmallChart(1);
  const std::string done = "\xE2\x96\xA0 Done.";  // as the console shows it
  const std::string badFormat = "new format.";    // the end of "Bad file format: ..."
  testing::PrefixSweep sweep{
      .program = RunQvfuse,
      .args = {"GAME"},
      .setUp =
          [&](MemoryFileSystem& disk, std::string_view prefix) {
            disk.AddFile("GAME/chart1.qv", sound);
            disk.AddFile("GAME/chart2.qv", prefix);
            disk.AddFile("GAME/chart.qv", "old");
          },
  };
  testing::SweepPrefixes(sweep, chart, [&](const testing::PrefixRun& run, MemoryFileSystem& disk) {
    ASSERT_TRUE(run.lastLine == done || run.lastLine == badFormat);
    EXPECT_EQ(run.exitCode, run.lastLine == done ? 0 : 1);
    EXPECT_EQ(disk.Contents("GAME/chart.qv") == "old", run.lastLine != done);
  });
}

}  // namespace
}  // namespace qv::merger
