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

std::string LastLine(std::string output) {
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output.substr(output.rfind('\n') + 1);
}

TEST(QvfusePrefixes, EveryPrefixEndsWithTheProgramsOwnMessage) {
  std::string chart = chart_fixture::SmallChart(2);
  std::string sound = chart_fixture::SmallChart(1);
  const std::string done = "\xE2\x96\xA0 Done.";  // as the console shows it
  const std::string badFormat = "new format.";    // the end of "Bad file format: ..."
  for (size_t size = 0; size <= chart.size(); ++size) {
    MemoryFileSystem disk;
    disk.AddFile("GAME/chart1.qv", sound);
    disk.AddFile("GAME/chart2.qv", std::string_view(chart).substr(0, size));
    disk.AddFile("GAME/chart.qv", "old");
    testing::InProcessHost run({"GAME"}, "", &disk);
    int exitCode = run.Run(RunQvfuse);
    std::string last = LastLine(run.Output());
    ASSERT_TRUE(last == done || last == badFormat) << size << " bytes: " << run.Output();
    EXPECT_EQ(exitCode, last == done ? 0 : 1) << size << " bytes";
    EXPECT_EQ(disk.Contents("GAME/chart.qv") == "old", last != done) << size << " bytes";
    EXPECT_EQ(run.heap.Used(), 0) << size << " bytes";
  }
}

}  // namespace
}  // namespace qv::merger
