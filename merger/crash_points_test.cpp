// A crash at every point of a merge and of a spread, under both crash models
// (tests/support/crash_points.h): chart.qv and each spread target are their
// old or their new content, every other file is as it was, and a run after
// the crash ends as one without it.
#include "tests/support/crash_points.h"

#include <gtest/gtest.h>

#include "merger/fixture/chart_builder.h"
#include "merger/qvfuse.h"

namespace qv::merger {
namespace {

TEST(QvfuseCrashPoints, ChartFilesAreOldOrNewAndARunAfterRepairsThem) {
  const testing::CrashRun merge{.program = RunQvfuse,
                                .args = {"GAME"},
                                .before = {{"GAME/chart1.qv", chart_fixture::SmallChart(1)},
                                           {"GAME/chart2.qv", chart_fixture::SmallChart(2)},
                                           {"GAME/chart.qv", "the old merged file"}}};
  const testing::CrashRun spread{.program = RunQvfuse,
                                 .args = {"-s", "GAME", "3", "5"},
                                 .before = {{"GAME/chart.qv", chart_fixture::SmallChart(4)},
                                            {"GAME/chart3.qv", "race 3's old chart"},
                                            {"GAME/chart1.qv", chart_fixture::SmallChart(1)}}};
  testing::ExpectOldOrNewAtEveryCrash(merge, "qvfuse merge");
  testing::ExpectOldOrNewAtEveryCrash(spread, "qvfuse spread");
}

}  // namespace
}  // namespace qv::merger
