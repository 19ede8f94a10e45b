// A real signal sent to a real qvfuse during a large merge, or its reader
// quitting then: the run's temporary file goes, chart.qv keeps its old
// content, and the shell sees the signal's status (130 for Ctrl-C, 143 for
// SIGTERM, 141 for SIGPIPE).
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "merger/test_support.h"

namespace qv::testing {
namespace {

using namespace chart_fixture;

bool HoldsTemporaryFile(const std::string& directory) {
  for (const std::string& name : ListDirectory(directory)) {
    if (name.ends_with(".QVNEW")) return true;
  }
  return false;
}

// Starts qvfuse on the eleven largest starcharts files over an old chart.qv,
// its output in a pipe, and calls `stop` once the merge has made its
// temporary file. The merge takes some milliseconds after that; a run that
// ends before `stop` takes effect is tried again. Every run leaves no
// temporary file and chart.qv old or new, and one of them is stopped during
// its merge, with the status `stopped` and the old chart.qv.
void ExpectAStoppedMergeToLeaveTheOldChart(int stopped,
                                           const std::function<void(int pid, int& output)>& stop) {
  TempDir dir;
  for (int race = 1; race <= 11; ++race) {
    WriteChart(dir, "chart" + std::to_string(race) + ".qv", LargestChart(race));
  }
  const std::string oldChart = "the old merged file";
  int interrupted = 0;
  for (int attempt = 0; attempt < 20 && interrupted == 0; ++attempt) {
    WriteFile(dir / "chart.qv", oldChart);
    int output = -1;
    int pid = StartExecutable(ProgramPath("qvfuse"), {"-m"}, dir.path(), {.output = &output});
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!HoldsTemporaryFile(dir.path()) && std::chrono::steady_clock::now() < until) {
    }
    stop(pid, output);
    int status = WaitForExit(pid);
    if (output >= 0) close(output);
    EXPECT_FALSE(HoldsTemporaryFile(dir.path())) << "status " << status;
    std::string chart = ReadOrEmpty(dir / "chart.qv");
    // A stop that comes after the rename finds the new chart.qv in place.
    EXPECT_TRUE(chart == oldChart || chart.starts_with("QVchart\x1A")) << chart.size();
    if (status == 0) {
      EXPECT_NE(chart, oldChart);
      continue;
    }
    EXPECT_EQ(status, stopped);
    if (chart == oldChart) ++interrupted;
  }
  EXPECT_EQ(interrupted, 1) << "no run was stopped during its merge";
  EXPECT_EQ(ListDirectory(dir.path()).size(), 12u);
}

TEST(QvfuseInterrupt, ASignalDuringALargeMergeLeavesTheOldChartAndNoTemporaryFile) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    ExpectAStoppedMergeToLeaveTheOldChart(128 + signal,
                                          [signal](int pid, int&) { kill(pid, signal); });
  }
}

// As `qvfuse -m | head -3` does: the reader goes during the merge, and the next
// progress line meets SIGPIPE.
TEST(QvfuseInterrupt, AReaderThatQuitsDuringALargeMergeLeavesTheOldChartAndNoTemporaryFile) {
  ExpectAStoppedMergeToLeaveTheOldChart(128 + SIGPIPE, [](int, int& output) {
    close(output);
    output = -1;
  });
}

}  // namespace
}  // namespace qv::testing
