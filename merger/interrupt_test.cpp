// A real signal sent to a real qvfuse during a large merge: the run's
// temporary file goes, chart.qv keeps its old content, and the shell sees the
// signal's status (130 for Ctrl-C, 143 for SIGTERM).
#include <signal.h>

#include <chrono>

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

TEST(QvfuseInterrupt, ASignalDuringALargeMergeLeavesTheOldChartAndNoTemporaryFile) {
  TempDir dir;
  for (int race = 1; race <= 11; ++race) {
    WriteChart(dir, "chart" + std::to_string(race) + ".qv", LargestChart(race));
  }
  const std::string oldChart = "the old merged file";
  for (int signal : {SIGINT, SIGTERM}) {
    // The merge takes some milliseconds after its output is created; a run
    // that ends before the signal arrives is tried again.
    int interrupted = 0;
    for (int attempt = 0; attempt < 20 && interrupted == 0; ++attempt) {
      WriteFile(dir / "chart.qv", oldChart);
      int pid = StartExecutable(ProgramPath("qvfuse"), {"-m"}, dir.path());
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!HoldsTemporaryFile(dir.path()) && std::chrono::steady_clock::now() < until) {
      }
      kill(pid, signal);
      int status = WaitForExit(pid);
      EXPECT_FALSE(HoldsTemporaryFile(dir.path())) << "status " << status;
      std::string chart = ReadOrEmpty(dir / "chart.qv");
      // A signal that comes after the rename finds the new chart.qv in place.
      EXPECT_TRUE(chart == oldChart || chart.starts_with("QVchart\x1A")) << chart.size();
      if (status == 0) {
        EXPECT_NE(chart, oldChart);
        continue;
      }
      EXPECT_EQ(status, 128 + signal);
      if (chart == oldChart) ++interrupted;
    }
    EXPECT_EQ(interrupted, 1) << "no run was interrupted during its merge";
    EXPECT_EQ(ListDirectory(dir.path()).size(), 12u);
  }
}

}  // namespace
}  // namespace qv::testing
