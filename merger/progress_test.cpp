// QVFUSE's progress line shows as it grows: each pass's line and each note
// reach the console's device when written, before the work they announce.
#include <algorithm>
#include <istream>
#include <sstream>

#include "merger/qvfuse.h"
#include "merger/test_support.h"

namespace qv::testing {
namespace {

TEST(QvfuseProgress, EachPieceOfTheOpenLineGoesOutWhenWritten) {
  MemoryFileSystem files;
  files.AddFile("chart1.qv", chart_fixture::SmallChart(1));
  Heap heap;
  XmsDriver xms;
  std::istringstream in;
  DeviceWrites device;
  std::ostream out(&device);
  Console console(in, out);
  Host host{files, heap, xms, console, {"1", "-v", "-m"}, "", {}};
  ASSERT_EQ(RunProgram(host, qv::RunQvfuse), 0);
  std::vector<std::string> expected = {kBulletShown + "Pass 1", " (header)", " (1)", "\n",
                                       kBulletShown + "Pass 2"};
  auto pass1 = std::find(device.writes.begin(), device.writes.end(), expected[0]);
  ASSERT_NE(pass1, device.writes.end());
  EXPECT_EQ(std::vector<std::string>(pass1, pass1 + 5), expected);
}

}  // namespace
}  // namespace qv::testing
