// Every read of a merge or a spread fails in turn, part-way or short, once or
// from then on, with the inputs in extended memory and read directly: the run
// ends as a run without faults does, to the byte, or with QVFUSE's own
// message and every file as it was or as that run leaves it.
#include <gtest/gtest.h>

#include "merger/fixture/chart_builder.h"
#include "merger/qvfuse.h"
#include "merger/test_support.h"
#include "platform/faulty_file_system.h"
#include "platform/memory_file_system.h"
#include "tests/support/test_support.h"

namespace qv::merger {
namespace {

void SweepReads(const std::vector<std::string>& args,
                const std::map<std::string, std::string>& before) {
  testing::SweepReadFaultsOfRuns(RunQvfuse, args, before, {"QVFUSE: "}, {0, 1});
}

TEST(QvfuseReadFaults, MergeInExtendedMemoryAndFromTheFiles) {
  for (const char* storage : {"GAME", "-m"}) {
    SCOPED_TRACE(storage);
    std::vector<std::string> args = {storage};
    if (args[0] == "-m") args.push_back("GAME");
    SweepReads(args, {{"GAME/chart1.qv", chart_fixture::SmallChart(1)},
                      {"GAME/chart2.qv", testing::LargeChart(2)},
                      {"GAME/chart3.qv", chart_fixture::SmallChart(3)},
                      {"GAME/chart.qv", "the old merged file"}});
  }
}

// Files of many blocks, read directly: a block that cannot be read in pass 2
// would leave zeros in the merged objects.
TEST(QvfuseReadFaults, FilesOfManyBlocksReadDirectly) {
  SweepReads({"-m", "GAME"}, {{"GAME/chart1.qv", chart_fixture::SampleChart(1).Build()},
                              {"GAME/chart2.qv", chart_fixture::SampleChart(2).Build()},
                              {"GAME/chart.qv", "the old merged file"}});
}

TEST(QvfuseReadFaults, SpreadFromTheMergedFile) {
  for (const char* storage : {"-s", "-sm"}) {
    SCOPED_TRACE(storage);
    SweepReads({storage, "GAME", "3", "5"}, {{"GAME/chart.qv", testing::LargeChart(4)},
                                             {"GAME/chart3.qv", "race 3's old chart"}});
  }
}

}  // namespace
}  // namespace qv::merger
